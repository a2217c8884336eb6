/*
 * Paints the dialog's title band. The setters store texts, icon, background, margins, wrapping and
 * icon placement, then schedule a repaint, and paintEvent hands the widget to a nested drawer that
 * reads those fields directly. The drawer fills the whole band with the stretched image or the
 * background colour and draws a one-pixel separator on the last row. It places the 32-pixel icon
 * inside the margin area and splits the space to its right into an upper half for the bold main
 * title and a lower half for the sub title. Each text is either word-wrapped or cut with an
 * ellipsis to fit its half.
 */
#include "dialog/CMyImageTitle.h"

#include <QFontMetrics>
#include <QPainter>

namespace crashreport {
namespace {

constexpr int kIconLeftPx = 12;    // icon's distance from the band's left edge
constexpr int kTextGapPx = 12;     // texts start this far right of the icon
constexpr int kIconEdgeGapPx = 6;  // icon's distance from the top or bottom edge when placed there
constexpr int kIconSidePx = 32;
constexpr int kFontHeightPx = 13;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;

}  // namespace

class CMyImageTitle::MyImageTitleDraw {
public:
    explicit MyImageTitleDraw(const CMyImageTitle& band) : band_(band) {}

    void Paint(QPainter& painter) const {
        // The margins shrink only the area used for the icon and texts; the background and the
        // separator below still cover the whole widget rect.
        const QRect area = band_.rect().adjusted(band_.marginLeft_, band_.marginTop_, -band_.marginRight_,
                                                 -band_.marginBottom_);
        if (!band_.image_.isNull())
            painter.drawPixmap(band_.rect(), band_.image_);
        else
            painter.fillRect(band_.rect(), band_.background_);
        painter.setPen(SeparatorColour());
        // Drawn after the background so it is not painted over; it always lies on the widget's
        // last row, whatever the margins.
        painter.drawLine(0, band_.height() - 1, band_.width() - 1, band_.height() - 1);

        // Centred by default: in a 50-pixel band with no margins, iconY = (50 - 32) / 2 = 9. Top
        // gives 6, and Bottom gives 49 - 6 - 32 = 11, since bottom() is the last row inside the
        // rect.
        int iconY = area.top() + (area.height() - kIconSidePx) / 2;
        if (band_.placement_ == IconPlacement::Top) iconY = area.top() + kIconEdgeGapPx;
        if (band_.placement_ == IconPlacement::Bottom) iconY = area.bottom() - kIconEdgeGapPx - kIconSidePx;
        const QRect iconRect(area.left() + kIconLeftPx, iconY, kIconSidePx, kIconSidePx);
        if (!band_.icon_.isNull()) band_.icon_.paint(&painter, iconRect);

        // right() is the icon's last column, so +1 is the first column past it: with no margins
        // the icon spans 12..43 and the texts begin at 56.
        const int textLeft = iconRect.right() + 1 + kTextGapPx;
        const QRect textArea(textLeft, area.top(), area.right() - textLeft, area.height() - 1);
        QRect upper = textArea;
        // The upper half gets the floor of half the height and the lower half the rest, so the odd
        // row goes to the sub title: a text height of 49 splits into 24 and 25 rows.
        upper.setHeight(textArea.height() / 2);
        QRect lower = textArea;
        lower.setTop(upper.bottom() + 1);
        DrawLine(painter, upper, band_.mainTitle_, kBoldWeight, TextColour(), band_.wrapMain_);
        DrawLine(painter, lower, band_.subTitle_, kNormalWeight, SubTextColour(), band_.wrapSub_);
    }

private:
    static void DrawLine(QPainter& painter, const QRect& box, const QString& text, int weight,
                         const QColor& colour, bool wrap) {
        // Starts from the painter's current font so its family carries over; only pixel size and
        // weight change, and the font stays set on the painter.
        QFont font = painter.font();
        font.setPixelSize(kFontHeightPx);
        // Only kBoldWeight maps to bold; any other weight falls back to normal.
        font.setWeight(weight == kBoldWeight ? QFont::Bold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(colour);
        if (wrap) {
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
            return;
        }
        // Without wrapping, text wider than the box is cut at the right and ends with an ellipsis
        // instead of running past the box.
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    // A reference to the widget being painted; a drawer is made for each paint event and does not
    // outlive it.
    const CMyImageTitle& band_;
};

CMyImageTitle::CMyImageTitle(QWidget* parent)
    : QWidget(parent), background_(palette().color(QPalette::Base)) {}

// Each setter stores its value and calls update(), which schedules a repaint rather than painting
// at once, so several setters in a row lead to one paint.
void CMyImageTitle::SetMainTitle(const QString& text) {
    mainTitle_ = text;
    update();
}
void CMyImageTitle::SetSubTitle(const QString& text) {
    subTitle_ = text;
    update();
}
void CMyImageTitle::SetIcon(const QIcon& icon) {
    icon_ = icon;
    update();
}
void CMyImageTitle::SetImage(const QPixmap& image) {
    image_ = image;
    update();
}
void CMyImageTitle::SetBackground(const QColor& colour) {
    background_ = colour;
    update();
}
void CMyImageTitle::SetMargins(int left, int top, int right, int bottom) {
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    update();
}
void CMyImageTitle::SetWrapping(bool mainText, bool subText) {
    wrapMain_ = mainText;
    wrapSub_ = subText;
    update();
}
void CMyImageTitle::SetIconPlacement(IconPlacement placement) {
    placement_ = placement;
    update();
}

// Fixed colours rather than palette roles, so the separator and texts look the same under any
// theme.
QColor CMyImageTitle::SeparatorColour() { return QColor(0xd6, 0xd6, 0xd6); }
QColor CMyImageTitle::TextColour() { return QColor(0x1f, 0x1f, 0x1f); }
QColor CMyImageTitle::SubTextColour() { return QColor(0x66, 0x66, 0x66); }

void CMyImageTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the text hint is set; the separator line and the pixmap are drawn without general
    // antialiasing.
    painter.setRenderHint(QPainter::TextAntialiasing);
    MyImageTitleDraw(*this).Paint(painter);
}

}  // namespace crashreport
