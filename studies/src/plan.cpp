// The evaluation plan of a study: which formulas depend on its inputs.
//
// The engine's update recalculation finds the dependents of changed cells
// anew each time, walking the readers of every cell it recalculates. A
// study changes the same inputs every time, so the set is found once: one
// walk of the calc table's order list, which is a dependency order, taking
// every formula that reads an input or an earlier taken formula (cells and
// ranges alike). An evaluation then recalculates those formulas in that
// order and nothing else.
//
// References made at run time (@@, links to other files) are not in the
// bytecode's references; a sheet with any of them, a circular reference,
// row- or column-wise order or several passes keeps the engine's own update
// recalculation.
#include <cstring>

#include "study_impl.h"

namespace studies {

namespace {

constexpr int kCols = 256, kRows = 8192;

struct CellSet {
    std::vector<bool> bits = std::vector<bool>(size_t(kCols) * kRows, false);
    std::vector<std::pair<short, short>> list;
    bool has(int c, int r) const { return c >= 0 && c < kCols && r >= 0 && r < kRows && bits[size_t(c) * kRows + r]; }
    void add(short c, short r) {
        if (has(c, r) || c < 0 || c >= kCols || r < 0 || r >= kRows) return;
        bits[size_t(c) * kRows + r] = true;
        list.push_back({c, r});
    }
    bool meets(const RangeType &g) const {
        const long area = long(g.col2 - g.col1 + 1) * long(g.row2 - g.row1 + 1);
        if (area > long(list.size())) {
            for (const auto &[c, r] : list)
                if (c >= g.col1 && c <= g.col2 && r >= g.row1 && r <= g.row2) return true;
            return false;
        }
        for (int c = g.col1; c <= g.col2; ++c)
            for (int r = g.row1; r <= g.row2; ++r)
                if (has(c, r)) return true;
        return false;
    }
};

int16_t at16(const char *p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Whether the formula's result depends on a cell of `set`, as its bytecode
// names its references. False also when they cannot be read.
bool readsAny(CQuire &e, short col, short row, const CellSet &set, bool *readable) {
    char cells[1024], ranges[1024];
    short cellCount = 0, rangeCount = 0;
    if (!e.ssGetReferedCells(col, row, cells, ranges, &cellCount, &rangeCount)) {
        *readable = false;
        return false;
    }
    // A list that filled its buffer may have lost references.
    if (cellCount >= (1024 - 1) / 4 || rangeCount >= (1024 - 1) / 8) *readable = false;
    for (int i = 0; i < cellCount; ++i)
        if (set.has(at16(cells + 1 + i * 4), at16(cells + 3 + i * 4))) return true;
    for (int i = 0; i < rangeCount; ++i) {
        const char *p = ranges + 1 + i * 8;
        if (set.meets(RangeType{at16(p), at16(p + 2), at16(p + 4), at16(p + 6)})) return true;
    }
    return false;
}

bool staticReferencesOnly(CQuire &e, short col, short row) {
    char text[2048];
    if (!e.ssGetCellFormulaStr(col, row, text)) return false;
    text[sizeof text - 1] = '\0';
    return !std::strstr(text, "@@") && !std::strstr(text, "<<");
}

}  // namespace

void buildPlan(Study::Impl &s) {
    s.plan = Study::Impl::Plan();
    s.plan.built = true;
    CQuire &e = *s.engine;
    const CalcType *calc = e.Recalc;
    if (!calc || calc->ToOrder == 1 || calc->circular != 0 || e.calcOrder != 0 || e.CalcCount != 1) return;
    CellSet taken;
    for (const CellRef &in : s.inputs) taken.add(in.col, in.row);
    const CalcEntry *t = calc->CalcTable;
    int steps = 0;
    for (short k = t[0].next; k != 0; k = t[k].next) {
        if (++steps > calc->CTblEntrys) return;  // a broken list
        if (!staticReferencesOnly(e, t[k].col, t[k].row)) return;
        bool readable = true;
        const bool reads = readsAny(e, t[k].col, t[k].row, taken, &readable);
        if (!readable) return;
        if (!reads) continue;
        taken.add(t[k].col, t[k].row);
        s.plan.cells.push_back({t[k].col, t[k].row});
    }
    s.plan.usable = true;
}

bool runPlan(Study::Impl &s) {
    if (!s.plan.built) buildPlan(s);
    if (!s.plan.usable) return false;
    CQuire &e = *s.engine;
    for (const auto &[col, row] : s.plan.cells)
        if (e.ssEvalCellValue(col, row) != 0) return false;  // the engine's own path decides
    return true;
}

}  // namespace studies
