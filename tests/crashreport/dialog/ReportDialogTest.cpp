// The report dialog offscreen: texts as the user reads them, the layout of the template, and what
// clicks on OK, the boxes, the list and the close control set off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QTest>

#include "RecordingActions.h"
#include "dialog/CTzBugReportDlg.h"
#include "dialog/DialogUnits.h"
#include "dialog/RestartFailureBox.h"

namespace crashreport {
namespace {

using Recorder = RecordingActions;

// Builds the dialog with a dump and two extra files and shows it, so geometry and clicks act on
// laid-out widgets.
class ReportDialog : public ::testing::Test {
protected:
    ReportDialog() {
        state.dumpPath = "/tmp/reports/app(V 2.1.0.5).dmp";
        // The extra files do not appear in the list; the layout test expects the dump alone.
        state.extraFilePaths = "/tmp/a.log$/tmp/b.log";
        dialog = std::make_unique<CTzBugReportDlg>(state, recorder.Actions(), "https://help.example/chat");
        dialog->show();
    }

    // On the box's indicator: a check box only takes clicks on its indicator and label, which may
    // be narrower than the template's rectangle.
    void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // A push button takes clicks anywhere inside its rectangle, so its centre is used.
    void Click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Members are destroyed in reverse order, so the dialog goes before the recorder and the state
    // whose callbacks and fields it uses.
    ReportState state;
    Recorder recorder;
    std::unique_ptr<CTzBugReportDlg> dialog;
};

// Turns UTF-8 literals into QString explicitly, so the Chinese texts compare correctly.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

TEST_F(ReportDialog, ShowsTheTemplatesTextsAndLayout) {
    EXPECT_EQ(dialog->windowTitle(), Utf8("错误报告"));
    // The message label is found by its object name from the template.
    auto* message = dialog->findChild<QLabel*>("id1023");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), Utf8("我们已经产生了相关的错误报告（报告中不包含您的任何隐私信息），"
                                    "希望您发送此报告给Halvex公司客服以帮助排错处理。"));
    EXPECT_EQ(dialog->SendBox()->text(), Utf8("发送错误报告(&S)"));
    EXPECT_EQ(dialog->RestartBox()->text(), Utf8("重启程序(&R)"));
    EXPECT_EQ(dialog->OkButton()->text(), Utf8("确定(&O)"));
    EXPECT_TRUE(dialog->Link()->text().contains(Utf8(">联系客服<")));
    EXPECT_TRUE(dialog->Link()->text().contains("https://help.example/chat"));
    EXPECT_EQ(dialog->TitleBand()->MainTitle(), Utf8("软件遇到错误，给您带来不便，我们深表歉意。"));
    EXPECT_EQ(dialog->TitleBand()->SubTitle(), "    ");
    // The title band's rectangle is given in pixels, not dialog units.
    EXPECT_EQ(dialog->TitleBand()->geometry(), QRect(0, 0, 501, 51));

    EXPECT_TRUE(dialog->SendBox()->isChecked());
    EXPECT_TRUE(dialog->RestartBox()->isChecked());
    ASSERT_EQ(dialog->FileList()->count(), 1) << "only the dump is listed";
    EXPECT_EQ(dialog->FileList()->item(0)->text(), "app(V 2.1.0.5).dmp");
    EXPECT_FALSE(dialog->FileList()->item(0)->icon().isNull());

    // Sizes come from dialog units through the same conversion the dialog uses, so the checks hold
    // whatever the font metrics are.
    EXPECT_EQ(dialog->size(), QSize(DialogUnitsToPixelsX(315), DialogUnitsToPixelsY(184)));
    EXPECT_EQ(dialog->OkButton()->geometry(), DialogRect(257, 165, 50, 14));
    EXPECT_EQ(dialog->FileList()->geometry(), DialogRect(8, 80, 297, 80));
    EXPECT_EQ(dialog->Link()->geometry(), DialogRect(207, 168, 43, 13));
    EXPECT_GT(dialog->SendBox()->geometry().top(), dialog->TitleBand()->geometry().bottom())
        << "the band lies above the first control";
}

TEST_F(ReportDialog, OkWithSendingTickedPacksSendsAndDeletes) {
    // A real mouse click, so OK goes through Qt's signal path into the controller.
    Click(dialog->OkButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"pack", "send /prog/crash.zip", "remove /prog/crash.zip"}));
    EXPECT_TRUE(state.restartAfterClose);
}

// The cursor at each step, as the user sees it over the window while the work blocks it.
std::string CursorNow() {
    // Without an override cursor, the normal arrow is what the user sees.
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor) return "arrow";
    return cursor->shape() == Qt::WaitCursor ? "busy" : "other";
}

// Each action notes the cursor while it runs; the check after the click shows the override was
// taken off again.
TEST(ReportDialogCursor, IsBusyWhilePackingAndSendingOnly) {
    ReportState state;
    state.dumpPath = "/tmp/reports/app(V 2.1.0.5).dmp";
    std::vector<std::string> seen;
    ReportController::Actions actions;
    actions.pack = [&](ReportState& s) {
        seen.push_back("pack " + CursorNow());
        s.zipPath = "/prog/crash.zip";
    };
    actions.send = [&](const ReportState&) { seen.push_back("send " + CursorNow()); };
    actions.removeFile = [&](const std::string&) { seen.push_back("remove " + CursorNow()); };
    CTzBugReportDlg dialog(state, actions, "https://help.example/chat");
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton, {}, dialog.OkButton()->rect().center());
    EXPECT_EQ(seen, (std::vector<std::string>{"pack busy", "send busy", "remove busy"}));
    EXPECT_EQ(CursorNow(), "arrow") << "given back when the work is done";
}

TEST(RestartFailureBox, SpeaksTheLanguageOfTheDialog) {
    RestartFailureBox box;
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("软件启动异常"));
    EXPECT_EQ(box.text(), QString::fromUtf8("软件重新启动失败！"));
    const QList<QAbstractButton*> buttons = box.buttons();
    // One button only, which is also the default button.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(buttons[0], box.OkButton());
    EXPECT_EQ(box.defaultButton(), box.OkButton());

    box.show();
    QTest::mouseClick(box.OkButton(), Qt::LeftButton, {}, box.OkButton()->rect().center());
    EXPECT_EQ(box.clickedButton(), box.OkButton());
    // Clicking OK hides the box.
    EXPECT_FALSE(box.isVisible());

    box.show();
    const QImage picture = box.grab().toImage();
    // SCREENSHOT_FOLDER is a macro; mkpath makes the folder if it is missing, so the save can
    // succeed.
    QDir().mkpath(SCREENSHOT_FOLDER);
    EXPECT_TRUE(picture.save(QString(SCREENSHOT_FOLDER) + "/restart-failure-box.png"));
}

TEST_F(ReportDialog, OkWithSendingUntickedCreatesNoArchive) {
    Click(dialog->SendBox());
    EXPECT_FALSE(dialog->SendBox()->isChecked());
    Click(dialog->OkButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // No pack call, so no archive is made, and nothing is sent or removed.
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(state.restartAfterClose) << "the host is still restarted";
}

// The clicks turn restart off, on and off again; OK keeps the last state.
TEST_F(ReportDialog, RestartFollowsTheLastClick) {
    Click(dialog->RestartBox());
    EXPECT_FALSE(state.restartAfterClose);
    Click(dialog->RestartBox());
    EXPECT_TRUE(state.restartAfterClose);
    Click(dialog->RestartBox());
    Click(dialog->OkButton());
    EXPECT_FALSE(state.restartAfterClose);
}

TEST_F(ReportDialog, ClosingSendsNothing) {
    // close() rejects the dialog, and no action runs.
    dialog->close();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ReportDialog, DoubleClickOnTheDumpShowsItInItsFolder) {
    QListWidget* list = dialog->FileList();
    const QRect item = list->visualItemRect(list->item(0));
    // A single click only selects the item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(recorder.calls.empty()) << "a single click does nothing";
    // A double click activates the selected item, which shows the dump's full path.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"show /tmp/reports/app(V 2.1.0.5).dmp"});
}

TEST_F(ReportDialog, ScreenshotIsSavedForPeopleToLookAt) {
    const QImage picture = dialog->grab().toImage();
    ASSERT_EQ(picture.size(), dialog->size());
    QDir().mkpath(SCREENSHOT_FOLDER);
    const QString path = QString(SCREENSHOT_FOLDER) + "/report-dialog.png";
    ASSERT_TRUE(picture.save(path));
    // Not blank: the title band's bold text and the controls leave dark pixels.
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 500) << path.toStdString();
}

}  // namespace
}  // namespace crashreport

int main(int argc, char** argv) {
    // Offscreen is used only when no platform is set, so a visible one can still be chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication is built before googletest reads argv, so it takes the Qt options out
    // first.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
