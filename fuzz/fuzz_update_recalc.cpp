// A random sequence of public calls on a sheet (numbers, labels and
// formulas put, cells deleted, each change of a cell told with ssCellToCalc
// as a host tells it, cells copied from a second engine and within
// the sheet, with or without their formulas, range names defined, update and
// full recalculations, a save and a load), after which an update
// recalculation and a full recalculation give the same values, bit for bit.
//
// Input: one byte per step picks the call, the bytes after it its cells and
// operands. The sheet is the 8 x 12 cells A1..H12; the second engine holds
// the small sheet of every kind of cell.
#include <cstring>
#include <string>

#include "CQuire.h"
#include "fuzz_files.h"
#include "fuzz_support.h"
#include "recalc/references.h"
#include "sheet_state.h"
#include "small_sheet.h"
#include "sheetfile.h"

namespace {

constexpr int kCols = 8, kRows = 12, kSteps = 48;

class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    unsigned next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t *data_;
    size_t size_, at_ = 0;
};

struct Cell {
    short col, row;
};

Cell cellFrom(Bytes &in) {
    const unsigned b = in.next() % (kCols * kRows);
    return Cell{short(b % kCols), short(b / kCols)};
}

std::string address(Bytes &in) {
    const Cell c = cellFrom(in);
    const bool absolute = in.next() % 4 == 0;
    std::string a;
    if (absolute) a += '$';
    a += char('A' + c.col);
    if (absolute) a += '$';
    return a + std::to_string(c.row + 1);
}

std::string range(Bytes &in) { return address(in) + ".." + address(in); }

const char *const kNames[] = {"COSTS", "RATE", "BLOCK"};

// A formula over the sheet's cells, built from a template.
std::string formulaText(Bytes &in) {
    switch (in.next() % 19) {
        case 0: return "+" + address(in) + "+" + address(in);
        case 1: return "+" + address(in) + "*" + address(in) + "-2";
        case 2: return "+" + address(in) + "/" + address(in);
        case 3: return "@SUM(" + range(in) + ")";
        case 4: return "@IF(" + address(in) + ">1," + address(in) + "," + address(in) + ")";
        case 5: return "@MAX(" + range(in) + ")+@MIN(" + range(in) + ")";
        case 6: return "@AVG(" + range(in) + ")";
        case 7: return "@COUNT(" + range(in) + ")*" + address(in);
        case 8: return "@ROUND(" + address(in) + ",1)";
        case 9: return "+" + std::string(kNames[in.next() % 3]) + "*2";
        case 10: return "@SUM(" + std::string(kNames[in.next() % 3]) + ")";
        // Lookups and database functions read cells their formula does not name.
        case 12: return "@VLOOKUP(" + address(in) + "," + range(in) + ",1)";
        case 13: return "@HLOOKUP(" + address(in) + "," + range(in) + ",1)";
        case 14: return "@INDEX(" + range(in) + ",1,1)";
        case 15: return "@CHOOSE(@MOD(" + address(in) + ",3)," + address(in) + "," + address(in) + ",3)";
        case 16: return "@DSUM(" + range(in) + ",1," + range(in) + ")";
        case 17: return "@DCOUNT(" + range(in) + ",0," + range(in) + ")";
        case 18: return "@EXP(" + address(in) + "*1000)";  // +infinity: ERR
        default: return "-" + address(in) + "^2";
    }
}

const char *const kNumbers[] = {"0", "1", "-1", "2.5", "-0", "1e300", "7", "1e-300"};
const char *const kLabels[] = {"'text", "\"right", "^12", "'"};

void step(CQuire &q, CQuire &other, Bytes &in, const std::string &file) {
    switch (in.next() % 12) {
        case 0:
        case 1: {  // as the host's grid puts what a user typed
            const Cell c = cellFrom(in);
            GRIDCELL typed{};
            const char *text = in.next() % 2 ? kNumbers[in.next() % 8] : kLabels[in.next() % 4];
            std::strncpy(typed.text, text, sizeof typed.text - 1);
            q.sslib_put_data_into_SS(short(c.col + 1), short(c.row + 1), &typed, 0);
            q.ssCellToCalc(c.col, c.row);
            break;
        }
        case 2:
        case 3:
        case 4: {
            const Cell c = cellFrom(in);
            std::string text = formulaText(in);
            q.ssStrToFormula(c.col, c.row, &text[0]);
            break;
        }
        case 5: {
            const Cell c = cellFrom(in);
            q.ssDeleteCell(c.col, c.row);
            q.ssCellToCalc(c.col, c.row);
            break;
        }
        case 6: {  // from the other engine, 1-based
            const Cell from = cellFrom(in), to = cellFrom(in);
            if (in.next() % 2)
                q.sslib_copy_one_cell(&other, short(from.col + 1), short(from.row + 1),
                                      short(to.col + 1), short(to.row + 1), 0);
            else
                q.sslib_copy_one_cell_value_only(&other, short(from.col + 1), short(from.row + 1),
                                                 short(to.col + 1), short(to.row + 1));
            q.ssCellToCalc(to.col, to.row);
            break;
        }
        case 7: {  // within the sheet
            const Cell from = cellFrom(in), to = cellFrom(in);
            q.sslib_copy_one_cell(&q, short(from.col + 1), short(from.row + 1), short(to.col + 1),
                                  short(to.row + 1), 1);
            q.ssCellToCalc(to.col, to.row);
            break;
        }
        case 8: {
            const Cell a = cellFrom(in), b = cellFrom(in);
            wkslr_define_stored(q.fileContext, kNames[in.next() % 3], a.col, a.row, b.col, b.row);
            break;
        }
        case 9: q.sslib_recalc(0); break;
        case 10: q.sslib_recalc(1); break;
        default: {
            std::string name = file;
            if (q.sslib_write_to_wks_file(&name[0]) != 0) fuzz::fail("the sheet did not save");
            q.sslib_close();
            if (!q.sslib_open(&name[0], nullptr)) fuzz::fail("the saved sheet did not load");
        }
    }
}

// What every cell reads as: type code, value bits and text.
std::string values(CQuire &q) {
    std::string out;
    for (short row = 0; row < kRows; ++row)
        for (short col = 0; col < kCols; ++col) {
            double v;
            char *text;
            const unsigned char type = q.ssGetCellValue(col, row, &v, &text);
            out += std::string(1, char('A' + col)) + std::to_string(row + 1) + " " +
                   std::to_string(type) + " " + fuzz::hex(std::string(reinterpret_cast<char *>(&v), 8)) +
                   (type == TYPE_TEXT ? std::string(text) : "") + "\n";
        }
    return out;
}

// Whether some formula reads itself, directly or around a loop: such a sheet
// changes at every recalculation, so the two kinds need not agree.
struct Reads {
    bool edges[kCols * kRows][kCols * kRows] = {};
};

bool addReads(const Reference &ref, void *user) {
    auto *r = static_cast<std::pair<Reads *, int> *>(user);
    for (int col = ref.col1 < 0 ? 0 : ref.col1; col <= ref.col2 && col < kCols; ++col)
        for (int row = ref.row1 < 0 ? 0 : ref.row1; row <= ref.row2 && row < kRows; ++row)
            r->first->edges[r->second][row * kCols + col] = true;
    return true;
}

bool onLoop(const Reads &reads, int cell, unsigned char *state) {
    if (state[cell] == 1) return true;
    if (state[cell] == 2) return false;
    state[cell] = 1;
    for (int next = 0; next < kCols * kRows; ++next)
        if (reads.edges[cell][next] && onLoop(reads, next, state)) return true;
    state[cell] = 2;
    return false;
}

bool readsItself(CQuire &q) {
    static Reads reads;
    reads = Reads{};
    for (short row = 0; row < kRows; ++row)
        for (short col = 0; col < kCols; ++col) {
            const char *code = q.ssGetCellFormulaBin(col, row);
            MemCell *cell = q.ssGetCellAddr(col, row);
            if (!code || !cell || !(cell->Flag & CELL_FORMULA)) continue;
            std::pair<Reads *, int> user{&reads, row * kCols + col};
            int bad;
            walkReferences(code, col, row, q.argCount, addReads, &user, &bad);
        }
    unsigned char state[kCols * kRows] = {};
    for (int cell = 0; cell < kCols * kRows; ++cell)
        if (onLoop(reads, cell, state)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (fuzz::silenceEngine(), true);
    (void)ready;
    const std::string file = fuzz::scratch("update_recalc", "sheet.qsf");
    CQuire q, other;
    if (!q.sslib_new() || !other.sslib_new()) return 0;
    fuzz::fillSmallSheet(other);
    Bytes in(data, size);
    for (int i = 0; i < kSteps && !in.done(); ++i) step(q, other, in, file);
    q.sslib_recalc(0);
    const std::string updated = values(q);
    q.sslib_recalc(1);
    const std::string full = values(q);
    if (full != updated && !readsItself(q))
        fuzz::fail("update and full recalculation differ", updated + "\nfull:\n" + full);
    q.sslib_close();
    other.sslib_close();
    char zeros[QSF_HEADER_SIZE] = {};
    SetQsfHeader(zeros);
    return 0;
}
