#include "sheet.h"

#include "CQuire.h"
#include "errors.h"

Sheet::Sheet() : owner_(std::this_thread::get_id()) {}

Sheet::~Sheet() = default;  // the workbook closes the worksheet

CQuire &Sheet::engine() {
    if (closed_) throw py::value_error("the sheet is closed");
    const std::thread::id me = std::this_thread::get_id();
    if (me != owner_) {
        // The engine keeps process-wide state and its one-cell cache: used
        // from two threads it would hand one thread's cell to the other.
        if (!handedOver_)
            throwThreadError(
                "this sheet belongs to another thread; a sheet is used from one thread "
                "at a time: open one in each thread, or call sheet.hand_over() before "
                "passing it on");
        owner_ = me;
        handedOver_ = false;
    }
    return *book_.engine;
}

void Sheet::close() {
    if (closed_) return;
    engine();  // another thread's sheet is not closed from here either
    if (book_.engine->sheet) book_.engine->sslib_close();
    closed_ = true;
}
