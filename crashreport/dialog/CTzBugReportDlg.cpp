/*
 * Builds the report dialog at a fixed size from dialog-unit rectangles, naming each control after
 * its template id, and routes user actions to the ReportController that shares the ReportState.
 * The constructor ticks both boxes and sets restartAfterClose to match. It makes the title band
 * from the inherited texts and fills the one-item list with the dump's name and its type's icon.
 * Clicks on OK and on the restart box go through OnSelection, while a double click on the list
 * item goes straight to the controller. The send box is only read when OK is pressed, before the
 * dialog is accepted.
 */
#include "dialog/CTzBugReportDlg.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFrame>
#include <QMimeDatabase>
#include <QStyle>

#include <memory>

#include "dialog/BusyCursor.h"
#include "dialog/DialogUnits.h"
#include "platform/FileNames.h"

namespace crashreport {
namespace {

const char* const kCaption = "错误报告";
const char* const kMessage =
    "我们已经产生了相关的错误报告（报告中不包含您的任何隐私信息），希望您发送此报告给Halvex公司客服以帮助排错"
    "处理。";
const char* const kSendText = "发送错误报告(&S)";
const char* const kRestartText = "重启程序(&R)";
const char* const kLinkText = "联系客服";
const char* const kOkText = "确定(&O)";
const char* const kMainTitle = "软件遇到错误，给您带来不便，我们深表歉意。";
// A blank sub title keeps the band's lower line empty instead of showing the base dialog's default
// sub title.
const char* const kSubTitle = "    ";

// In pixels, 315 by 184 units become (315*6+2)/4 = 473 wide and (184*13+4)/8 = 299 high.
constexpr int kDialogWidthUnits = 315;
constexpr int kDialogHeightUnits = 184;
constexpr int kListIconPx = 32;

// The constants are UTF-8 source text, and fromUtf8 decodes them the same way whatever the locale.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

template <typename Widget>
Widget* Place(Widget* widget, int id, const QRect& rect) {
    // Object names follow the template's ids, so id 1001 becomes "id1001".
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    widget->setGeometry(rect);
    return widget;
}

}  // namespace

CTzBugReportDlg::CTzBugReportDlg(ReportState& state, ReportController::Actions actions,
                                 const QString& supportUrl, QWidget* parent)
    : SWTTitleDialog(parent), state_(state), controller_(state, std::move(actions)) {
    setWindowTitle(Text(kCaption));
    setFixedSize(DialogUnitsToPixelsX(kDialogWidthUnits), DialogUnitsToPixelsY(kDialogHeightUnits));

    // The controls of the template.
    auto* message = Place(new QLabel(Text(kMessage), this), kIdMessage, DialogRect(8, 35, 296, 24));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    sendBox_ = Place(new QCheckBox(Text(kSendText), this), kIdSend, DialogRect(8, 64, 73, 10));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A 1-unit height becomes (13+4)/8 = 2 pixels, and one more is added, so the sunken line's
    // frame is 3 pixels tall.
    line->setGeometry(DialogRect(8, 164, 301, 1).adjusted(0, 0, 0, 1));
    restartBox_ = Place(new QCheckBox(Text(kRestartText), this), kIdRestart, DialogRect(8, 168, 131, 10));
    okButton_ = Place(new QPushButton(Text(kOkText), this), kIdOk, DialogRect(257, 165, 50, 14));
    // As the default button, OK is the one Enter presses in the dialog.
    okButton_->setDefault(true);

    // The title band, then the view: texts, handlers, both boxes ticked.
    mainTitle_ = Text(kMainTitle);
    subTitle_ = Text(kSubTitle);
    // mainTitle_ and subTitle_ must be set first, because CreateTitleBand copies them into the
    // band when it makes it.
    CreateTitleBand();
    sendBox_->setChecked(true);
    restartBox_->setChecked(true);
    // Set directly because setChecked does not emit clicked, so OnSelection never sees the initial
    // ticks; the state must match the ticked box from the start.
    state_.restartAfterClose = true;
    // The handlers share one method, which tells the sources apart by pointer; the send box's
    // click reaches it but changes nothing there.
    connect(okButton_, &QPushButton::clicked, this, [this] { OnSelection(okButton_); });
    connect(restartBox_, &QCheckBox::clicked, this, [this] { OnSelection(restartBox_); });
    connect(sendBox_, &QCheckBox::clicked, this, [this] { OnSelection(sendBox_); });

    // The hyperlink in the place of the hidden static text.
    link_ = Place(new QLabel(this), kIdLink, DialogRect(207, 168, 43, 13));
    // The URL is HTML-escaped before it goes into the href, so quotes or angle brackets in it
    // cannot break the anchor markup.
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(supportUrl.toHtmlEscaped(), Text(kLinkText)));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A click on the link opens the URL with the desktop's default handler.
    link_->setOpenExternalLinks(true);

    // The list in the place of the hidden list view: one item, the dump, with its type's icon.
    fileList_ = Place(new QListWidget(this), kIdList, DialogRect(8, 80, 297, 80));
    // Icon mode with static movement shows the single item as a fixed icon over its name; the
    // scroll bars are off because the list holds one item.
    fileList_->setViewMode(QListView::IconMode);
    fileList_->setFlow(QListView::LeftToRight);
    fileList_->setMovement(QListView::Static);
    fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList_->setIconSize(QSize(kListIconPx, kListIconPx));
    fileList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fileList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString dump = QString::fromStdString(state_.dumpPath);
    // The icon is looked up from the full dump path, while the item's text is FileLogicName of
    // that path.
    fileList_->addItem(new QListWidgetItem(IconForFile(dump),
                                           QString::fromStdString(platform::FileLogicName(state_.dumpPath))));
    connect(fileList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { controller_.ItemActivated(item && item->isSelected()); });
}

QIcon CTzBugReportDlg::IconForFile(const QString& path) {
    // Matching by extension alone means the dump's content is not read to pick its type.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // Falls back in turn from the exact type's theme icon to its generic type's icon, then the
    // file icon provider, then the style's plain file icon.
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileInfo(path));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

void CTzBugReportDlg::OnSelection(QObject* source) {
    if (source == okButton_) {
        // Packing and sending block the window: the report must be gone before the dialog is.
        const bool send = sendBox_->isChecked();
        {
            // The busy cursor exists only when sending, and it is released at the end of the inner
            // block, before accept() closes the dialog.
            std::unique_ptr<BusyCursor> busy;
            if (send) busy = std::make_unique<BusyCursor>();
            // The controller gets the send box's state and does its work before returning, which
            // is why the cursor covers this call.
            controller_.Ok(send);
        }
        accept();
    } else if (source == restartBox_) {
        // Only the restart box's new state is forwarded; what it changes is up to the controller.
        controller_.RestartToggled(restartBox_->isChecked());
    }
    // The send box is read when OK is pressed.
}

}  // namespace crashreport
