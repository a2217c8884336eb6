/*
 * A base dialog that keeps the title band's settings in protected fields, so a subclass can change
 * texts, icon and style before calling CreateTitleBand. That call makes the band over TitleRect
 * and copies every field into it. Afterwards SetMainTitle and SetSubTitle update both the stored
 * text and the band; the other fields are read only at creation.
 */
#include "dialog/SWTTitleDialog.h"

#include <QStyle>

namespace crashreport {

SWTTitleDialog::SWTTitleDialog(QWidget* parent)
    : QDialog(parent),
      titleIcon_(style()->standardIcon(QStyle::SP_MessageBoxInformation)),
      background_(palette().color(QPalette::Base)) {}

void SWTTitleDialog::CreateTitleBand() {
    const QRect area = TitleRect();
    // A rectangle with no width makes no band; titleBand_ then stays null and the setters only
    // store the text.
    if (area.width() <= 0) return;
    titleBand_ = new CMyImageTitle(this);
    titleBand_->setGeometry(area);
    titleBand_->SetMainTitle(mainTitle_);
    titleBand_->SetSubTitle(subTitle_);
    titleBand_->SetIcon(titleIcon_);
    titleBand_->SetBackground(background_);
    // margins_ holds left, top, right, bottom, the order SetMargins takes.
    titleBand_->SetMargins(margins_[0], margins_[1], margins_[2], margins_[3]);
    titleBand_->SetWrapping(wrapMain_, wrapSub_);
    titleBand_->SetIconPlacement(iconPlacement_);
}

void SWTTitleDialog::SetMainTitle(const QString& text) {
    mainTitle_ = text;
    if (titleBand_) titleBand_->SetMainTitle(text);
}

void SWTTitleDialog::SetSubTitle(const QString& text) {
    subTitle_ = text;
    if (titleBand_) titleBand_->SetSubTitle(text);
}

}  // namespace crashreport
