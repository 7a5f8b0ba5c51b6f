// The evaluation plan of a study: which formulas depend on its inputs.
//
// The engine's update recalculation finds the dependents of changed cells
// anew each time, walking the readers of every cell it recalculates. A
// study changes the same inputs every time, so the set is found once: one
// walk of the calc table's order list, which is a dependency order, taking
// every formula that reads an input or an earlier taken formula (cells and
// ranges alike). An evaluation then recalculates those formulas in that
// order and nothing else. When only the outputs are wanted (no hook saves
// or publishes the sheet), the plan is cut further to the formulas the
// outputs read: the rest of the sheet keeps older results until an
// evaluation of the whole sheet.
//
// References made at run time (@@, links to other files) are not in the
// bytecode's references; a sheet with any of them, a circular reference,
// row- or column-wise order or several passes keeps the engine's own update
// recalculation.
#include <cstring>
#include <unordered_map>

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

// Per plan formula, the cells and ranges it reads.
using References = std::vector<std::pair<std::vector<std::pair<short, short>>, std::vector<RangeType>>>;

int32_t key(short col, short row) { return int32_t(col) << 16 | uint16_t(row); }

int16_t at16(const char *p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

bool referencesOf(CQuire &e, short col, short row, std::vector<std::pair<short, short>> *cells,
                  std::vector<RangeType> *ranges) {
    char cellList[1024], rangeList[1024];
    short cellCount = 0, rangeCount = 0;
    cells->clear();
    ranges->clear();
    if (!e.ssGetReferedCells(col, row, cellList, rangeList, &cellCount, &rangeCount)) return false;
    for (int i = 0; i < cellCount; ++i)
        cells->push_back({at16(cellList + 1 + i * 4), at16(cellList + 3 + i * 4)});
    for (int i = 0; i < rangeCount; ++i) {
        const char *p = rangeList + 1 + i * 8;
        ranges->push_back(RangeType{at16(p), at16(p + 2), at16(p + 4), at16(p + 6)});
    }
    // A list that filled its buffer may have lost references.
    return cellCount < (1024 - 1) / 4 && rangeCount < (1024 - 1) / 8;
}

namespace {

bool readsAny(const std::vector<std::pair<short, short>> &cells, const std::vector<RangeType> &ranges,
              const CellSet &set) {
    for (const auto &[c, r] : cells)
        if (set.has(c, r)) return true;
    for (const RangeType &g : ranges)
        if (set.meets(g)) return true;
    return false;
}

bool staticReferencesOnly(CQuire &e, short col, short row) {
    char text[2048];
    if (!e.ssGetCellFormulaStr(col, row, text)) return false;
    text[sizeof text - 1] = '\0';
    return !std::strstr(text, "@@") && !std::strstr(text, "<<");
}

// The plan's formulas that an output reads, directly or through other
// formulas of the plan: a walk back from the outputs. `reads` holds each
// plan formula's references.
std::vector<std::pair<short, short>> outputsCone(const Study::Impl &s, const References &reads) {
    const auto &cells = s.plan.cells;
    std::unordered_map<int32_t, size_t> indexOf;
    for (size_t i = 0; i < cells.size(); ++i) indexOf[key(cells[i].first, cells[i].second)] = i;
    std::vector<bool> needed(cells.size(), false);
    std::vector<size_t> stack;
    auto need = [&](short c, short r) {
        const auto it = indexOf.find(key(c, r));
        if (it != indexOf.end() && !needed[it->second]) {
            needed[it->second] = true;
            stack.push_back(it->second);
        }
    };
    for (const CellRef &out : s.outputs) need(out.col, out.row);
    while (!stack.empty()) {
        const size_t i = stack.back();
        stack.pop_back();
        for (const auto &[c, r] : reads[i].first) need(c, r);
        for (const RangeType &g : reads[i].second) {
            const long area = long(g.col2 - g.col1 + 1) * long(g.row2 - g.row1 + 1);
            if (area > long(cells.size())) {
                for (const auto &[c, r] : cells)
                    if (c >= g.col1 && c <= g.col2 && r >= g.row1 && r <= g.row2) need(c, r);
            } else {
                for (int c = g.col1; c <= g.col2; ++c)
                    for (int r = g.row1; r <= g.row2; ++r) need(short(c), short(r));
            }
        }
    }
    std::vector<std::pair<short, short>> cone;
    for (size_t i = 0; i < cells.size(); ++i)
        if (needed[i]) cone.push_back(cells[i]);
    return cone;
}

}  // namespace

void buildPlan(Study::Impl &s) {
    s.forgetPlan();
    s.plan.built = true;
    CQuire &e = *s.engine;
    const CalcType *calc = e.Recalc;
    if (!calc || calc->ToOrder == 1 || calc->circular != 0 || e.calcOrder != 0 || e.CalcCount != 1) return;
    CellSet taken;
    for (const CellRef &in : s.inputs) taken.add(in.col, in.row);
    References reads;
    std::vector<std::pair<short, short>> cells;
    std::vector<RangeType> ranges;
    const CalcEntry *t = calc->CalcTable;
    int steps = 0;
    for (short k = t[0].next; k != 0; k = t[k].next) {
        if (++steps > calc->CTblEntrys) return;  // a broken list
        if (!staticReferencesOnly(e, t[k].col, t[k].row)) return;
        if (!referencesOf(e, t[k].col, t[k].row, &cells, &ranges)) return;
        if (!readsAny(cells, ranges, taken)) continue;
        taken.add(t[k].col, t[k].row);
        s.plan.cells.push_back({t[k].col, t[k].row});
        reads.emplace_back(cells, ranges);
    }
    s.plan.outputCells = outputsCone(s, reads);
    s.plan.usable = true;
}

bool runPlan(Study::Impl &s, Study::Scope scope) {
    if (!s.plan.built) buildPlan(s);
    if (!s.plan.usable) return false;
    CQuire &e = *s.engine;
    const bool whole = scope == Study::Scope::WholeSheet;
    for (const auto &[col, row] : whole ? s.plan.cells : s.plan.outputCells)
        if (e.ssEvalCellValue(col, row) != 0) return false;  // the engine's own path decides
    s.plan.partial = !whole && s.plan.outputCells.size() < s.plan.cells.size();
    return true;
}

}  // namespace studies
