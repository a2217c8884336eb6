#pragma once

// A dialog with a title band across its top: an icon, a bold main title and a sub title.

#include <QDialog>

#include "dialog/CMyImageTitle.h"

namespace crashreport {

class SWTTitleDialog : public QDialog {
public:
    explicit SWTTitleDialog(QWidget* parent = nullptr);

    void SetMainTitle(const QString& text);
    void SetSubTitle(const QString& text);
    CMyImageTitle* TitleBand() const { return titleBand_; }

    // The band's rectangle in the client area, pixels.
    static QRect TitleRect() { return QRect(QPoint(0, 0), QPoint(500, 50)); }

protected:
    // Creates the band over the title rectangle and hands it the texts, icon and style.
    void CreateTitleBand();

    QString mainTitle_ = QString::fromUtf8("主标题。");
    QString subTitle_ = QString::fromUtf8("副标题。");
    QIcon titleIcon_;
    QColor background_;
    int margins_[4] = {0, 0, 0, 0};
    bool wrapMain_ = false;
    bool wrapSub_ = false;
    IconPlacement iconPlacement_ = IconPlacement::Centre;

private:
    CMyImageTitle* titleBand_ = nullptr;
};

}  // namespace crashreport
