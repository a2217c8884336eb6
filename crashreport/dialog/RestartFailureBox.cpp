#include "dialog/RestartFailureBox.h"

namespace crashreport {
namespace {

const char* const kTitle = "软件启动异常";
const char* const kText = "软件重新启动失败！";
// Qt's own "OK" is English unless a translation is installed; the tool brings none.
const char* const kOkText = "确定";

}  // namespace

RestartFailureBox::RestartFailureBox(QWidget* parent) : QMessageBox(parent) {
    setIcon(QMessageBox::Warning);
    setWindowTitle(QString::fromUtf8(kTitle));
    setText(QString::fromUtf8(kText));
    okButton_ = addButton(QString::fromUtf8(kOkText), QMessageBox::AcceptRole);
    setDefaultButton(okButton_);
    setEscapeButton(okButton_);
}

}  // namespace crashreport
