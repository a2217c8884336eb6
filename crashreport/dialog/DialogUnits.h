#pragma once

#include <QRect>

namespace crashreport {

// Dialog units of a template laid out for an 8-point "MS Shell Dlg" font, converted as Windows
// converts them at 96 dpi: a horizontal unit is a quarter of the font's average character width
// (6 px), a vertical unit an eighth of its height (13 px).
constexpr int kDialogCharWidthPx = 6;
constexpr int kDialogCharHeightPx = 13;

inline int DialogUnitsToPixelsX(int units) { return (units * kDialogCharWidthPx + 2) / 4; }
inline int DialogUnitsToPixelsY(int units) { return (units * kDialogCharHeightPx + 4) / 8; }

inline QRect DialogRect(int x, int y, int width, int height) {
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(width),
                 DialogUnitsToPixelsY(height));
}

}  // namespace crashreport
