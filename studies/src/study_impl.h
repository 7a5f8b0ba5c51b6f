// The inside of a Study, shared by the sources of the library.
#ifndef STUDIES_STUDY_IMPL_H
#define STUDIES_STUDY_IMPL_H

#include <memory>
#include <string>
#include <vector>

#include "CQuire.h"
#include "studies/study.h"

namespace studies {

struct Study::Impl {
    std::string path;
    std::unique_ptr<CQuire> engine;
    std::vector<CellRef> inputs, outputs;
    std::vector<double> base;       // per input, the loaded value
    std::vector<double> current;    // per input, the value the engine holds now
    std::vector<Value> baseOutputs;

    // The formulas that depend on an input, in calculation order: an
    // evaluation recalculates exactly these, with no marking pass.
    struct Plan {
        bool built = false;
        bool usable = false;  // false: the engine's update recalculation is used
        std::vector<std::pair<short, short>> cells;
        std::vector<std::pair<short, short>> outputCells;  // those the outputs read
        bool partial = false;  // the last run left cells outside outputCells behind
    } plan;

    ~Impl();
    // Drops the plan, to be found again; whether cells were left behind is kept.
    void forgetPlan();
    Value read(const CellRef &cell) const;
};

// Builds `plan` for the study's inputs (see plan.cpp).
void buildPlan(Study::Impl &study);
// Recalculates what depends on the inputs just put, within `scope`; false
// when the plan cannot be used for this sheet.
bool runPlan(Study::Impl &study, Study::Scope scope);

// The cells and ranges the formula at (col, row) names in its bytecode,
// into `cells` and `ranges`; false when they cannot be read or a list may
// have lost some (what was read is still there).
bool referencesOf(CQuire &engine, short col, short row, std::vector<std::pair<short, short>> *cells,
                  std::vector<RangeType> *ranges);

// Opens a worksheet by its extension into `engine`; the one place that
// knows the kinds of file a study reads.
Status openStudySheet(CQuire &engine, const std::string &path);

// "B24", "$B$24", "b24": the cell, or false.
bool parseAddress(const std::string &text, short *col, short *row);

// The address as the sheet writes it: "B24".
std::string addressText(short col, short row);

}  // namespace studies

#endif
