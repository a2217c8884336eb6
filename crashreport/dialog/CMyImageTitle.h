#pragma once

// The title band of the report dialog: an icon and two lines of text over a plain background,
// with a separator line along its bottom edge.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace crashreport {

// Vertical placement of the band's icon.
enum class IconPlacement { Top = 1, Centre = 2, Bottom = 3 };

class CMyImageTitle : public QWidget {
public:
    explicit CMyImageTitle(QWidget* parent = nullptr);

    void SetMainTitle(const QString& text);
    void SetSubTitle(const QString& text);
    void SetIcon(const QIcon& icon);
    void SetImage(const QPixmap& image);  // stretched over the band instead of the background
    void SetBackground(const QColor& colour);
    void SetMargins(int left, int top, int right, int bottom);
    void SetWrapping(bool mainText, bool subText);
    void SetIconPlacement(IconPlacement placement);

    QString MainTitle() const { return mainTitle_; }
    QString SubTitle() const { return subTitle_; }

    // Style colours of the band.
    static QColor SeparatorColour();
    static QColor TextColour();
    static QColor SubTextColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the band the way the dialog shows it; kept apart from the event for clarity.
    class MyImageTitleDraw;

    QString mainTitle_;
    QString subTitle_;
    QIcon icon_;
    QPixmap image_;
    QColor background_;
    int marginLeft_ = 0, marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0;
    bool wrapMain_ = false;
    bool wrapSub_ = false;
    IconPlacement placement_ = IconPlacement::Centre;
};

}  // namespace crashreport
