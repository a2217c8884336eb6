#pragma once

// The report dialog: apologises for the crash, shows the dump, offers to send the report and to
// restart the program, links to customer service. Built from the layout of the original
// template (dialog units converted for an 8-point font); every decision is the controller's.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialog/SWTTitleDialog.h"
#include "report/ReportController.h"

namespace crashreport {

class CTzBugReportDlg : public SWTTitleDialog {
public:
    // Control identifiers of the template, also the widgets' object names ("id1001", ...).
    enum ControlId {
        kIdOk = 1,
        kIdSend = 1001,
        kIdRestart = 1016,
        kIdLink = 1020,
        kIdList = 1022,
        kIdMessage = 1023,
    };

    CTzBugReportDlg(ReportState& state, ReportController::Actions actions, const QString& supportUrl,
                    QWidget* parent = nullptr);

    QCheckBox* SendBox() const { return sendBox_; }
    QCheckBox* RestartBox() const { return restartBox_; }
    QPushButton* OkButton() const { return okButton_; }
    QListWidget* FileList() const { return fileList_; }
    QLabel* Link() const { return link_; }

    // The dump file's icon as the desktop shows files of its type.
    static QIcon IconForFile(const QString& path);

private:
    void OnSelection(QObject* source);

    ReportState& state_;
    ReportController controller_;
    QCheckBox* sendBox_ = nullptr;
    QCheckBox* restartBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QLabel* link_ = nullptr;
};

}  // namespace crashreport
