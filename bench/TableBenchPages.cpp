/*
 * Draws a table benchmark page from its name, "a4-<dpi>dpi-table" or "a4-<dpi>dpi-text". It fills
 * the image, the dpi, and the drawn cells as ground truth for the table page.
 */
#include "TableBenchPages.h"

#include <cstdio>

#include "TablePages.h"
#include "TestPages.h"

namespace benchtables {

bool DrawNamedPage(const std::string& name, TablePage& page) {
    int dpi = 0;
    char kind[16] = {0};
    // kind holds at most 15 characters.
    if (std::sscanf(name.c_str(), "a4-%ddpi-%15s", &dpi, kind) != 2) return false;
    if (dpi != 150 && dpi != 300 && dpi != 600) return false;
    const std::string what = kind;
    // dpi is set before kind is checked, so an unknown kind returns false with page.dpi already
    // changed.
    page.dpi = dpi;
    if (what == "table") {
        testpages::DrawnTable drawn;
        page.image = testpages::DrawTablePage(drawn, 1, dpi);
        page.hasTable = true;
        page.cells = drawn.cells;
        return true;
    }
    if (what == "text") {
        page.image = testpages::DrawTextPageAtDpi(dpi);
        page.hasTable = false;
        page.cells.clear();
        return true;
    }
    return false;
}

}  // namespace benchtables
