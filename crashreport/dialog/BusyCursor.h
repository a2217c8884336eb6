#pragma once

// The waiting cursor over the tool's windows for the life of the object: packing a large dump
// and sending it block the window, and the cursor is the one sign that it is at work.

namespace crashreport {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace crashreport
