#pragma once

// The box shown when the host could not be started again: its title, its text and a button in
// the same language as the report dialog.

#include <QMessageBox>
#include <QPushButton>

namespace crashreport {

class RestartFailureBox : public QMessageBox {
public:
    explicit RestartFailureBox(QWidget* parent = nullptr);

    QPushButton* OkButton() const { return okButton_; }

private:
    QPushButton* okButton_ = nullptr;
};

}  // namespace crashreport
