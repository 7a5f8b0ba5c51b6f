// The address and name readers on arbitrary text: cell and range
// addresses (with qualifiers and range names), label addressing against a
// small sheet, number, date and time texts, and range names defined,
// looked up and deleted.
//
// Input: the text up to the first NUL (a tab in it splits the two labels
// of label addressing); after it, a byte choosing the strip flag.
#include <cstring>
#include <string>
#include <vector>

#include "CQuire.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "sheetfile.h"
#include "small_sheet.h"

namespace {

// A copy in a heap block of exactly the text's size, for readers that may
// rewrite it in place.
std::vector<char> exactCopy(const std::string &text) {
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

void checkNames(CQuire &q, const std::string &text) {
    const int32_t context = q.fileContext;
    wkslr(context, text.c_str());
    int before = wkslr_count(context);
    if (wkslr_define(context, text.c_str(), 1, 2, 3, 4) != 0) {
        if (wkslr_count(context) != before) fuzz::fail("refused name counted", text);
        return;
    }
    const char *record = wkslr(context, text.c_str());
    if (!record) fuzz::fail("defined name not found", text);
    if (std::strlen(record) > WKS_NAME_MAX) fuzz::fail("name record too long", text);
    if (wkslr_delete(context, text.c_str()) != 0) fuzz::fail("defined name not deleted", text);
    if (wkslr(context, text.c_str())) fuzz::fail("deleted name still found", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::silenceEngine();
    fuzz::TextAndSettings input(data, size);
    if (input.text.size() > 4096) return 0;
    const short strip = short(input.next(2));

    CQuire q;
    if (!q.sslib_new()) return 0;
    fuzz::fillSmallSheet(q);
    wkslr_define(q.fileContext, "COSTS", 4, 1, 4, 5);

    short col, row;
    std::vector<char> text = exactCopy(input.text);
    q.ssStrToCell(text.data(), &col, &row);
    RangeType range;
    text = exactCopy(input.text);
    q.ssStrToRange(text.data(), &range, strip);
    if (!std::memchr(text.data(), 0, text.size())) fuzz::fail("range text lost its end");

    double number;
    q.sslib_is_double(input.text.c_str(), &number);
    short a, b, c;
    q.ssStrToDMY(input.text.c_str(), &a, &b, &c);
    q.ssStrToHMS(input.text.c_str(), &a, &b, &c);

    size_t tab = input.text.find('\t');
    std::string colLabel = input.text.substr(0, tab);
    std::string rowLabel = tab == std::string::npos ? std::string() : input.text.substr(tab + 1);
    q.ssLabelToCell(colLabel.c_str(), rowLabel.c_str(), &col, &row);
    q.ssLabelCmp(1, 6, input.text.c_str());

    checkNames(q, input.text);
    wkslr_clear(q.fileContext);
    q.sslib_close();
    return 0;
}
