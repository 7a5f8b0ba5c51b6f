// The one way into an engine's private state for the subsystems beside the
// class: the lookup aids kept next to the formula table and the calc table.
// Everything else the algorithms read is the engine's public state.
//
// Internal to the library; never installed, never included by a host.
#ifndef QUIRE_ENGINE_INTERNALS_H
#define QUIRE_ENGINE_INTERNALS_H

#include "CQuire.h"

struct EngineInternals {
    // Hashes and free-slot bitmap of the formula table (engine/formula_table.cpp).
    static FormulaTableIndex *&formulaIndex(CQuire &q) { return q.formIndex_; }
    // Order-list bookkeeping of the calc table (recalc/calc_table_index.h).
    static CalcTableIndex *&calcIndex(CQuire &q) { return q.calcIndex_; }
    static const CalcTableIndex *calcIndex(const CQuire &q) { return q.calcIndex_; }
};

#endif
