// One open worksheet seen from Python: an engine of its own, the thread that
// may use it, and whether it is still open.
#ifndef QUIRE_PY_SHEET_H
#define QUIRE_PY_SHEET_H

#include <string>
#include <thread>

#include "worksheet_io.h"

class CQuire;

class Sheet {
public:
    Sheet();  // an engine without a worksheet; new_sheet() or open() gives it one
    ~Sheet();
    Sheet(const Sheet &) = delete;
    Sheet &operator=(const Sheet &) = delete;

    // The engine, after checking that the sheet is open and that this thread
    // may use it (raises otherwise).
    CQuire &engine();
    bool closed() const { return closed_; }
    void close();
    // The sheet belongs to the next thread that uses it (called by the
    // thread it belongs to now).
    void handOver() {
        engine();
        handedOver_ = true;
    }

    // Recalculate after every put (an update recalculation).
    bool autoRecalc = false;
    std::string path;  // the file it was opened from or last saved to

private:
    Workbook book_;
    std::thread::id owner_;
    bool handedOver_ = false;
    bool closed_ = false;
};

#endif
