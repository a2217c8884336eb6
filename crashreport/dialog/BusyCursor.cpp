#include "dialog/BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace crashreport {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The blocking work follows at once: let the window system show the cursor (and the pressed
    // button redraw) first, without taking further clicks.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace crashreport
