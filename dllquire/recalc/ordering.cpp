// Dependency ordering of the calc table: every formula entry is moved after
// the entries of the cells it reads, and each moved entry remembers which
// dependent pulled it forward (its parent). Circular references are noted in
// `circular` and left in place.
//
// The list is ordered depth first: the entry being ordered pulls the entries
// it reads in front of itself, and the walk goes on with the first entry it
// pulled. Two questions decide each move: is the entry read on the parent
// chain of the entry being ordered (a circle), and does it still lie after
// that entry (so it must move)? Walking the chain and searching the list
// answer them in time proportional to the list. Starting from a freshly
// reset list, two facts answer them at once instead: the visited entries
// after the entry being ordered are exactly its parent chain, kept here as a
// stack with a mark per entry; and the unvisited entries before it are
// exactly those moved in front of it in this step, which carry the step's
// stamp. Any other starting state is ordered by the plain walk.
#include "CQuire.h"
#include "calc_table_index.h"
#include "engine/cell_lookup.h"
#include "engine/engine_internals.h"
#include "ordering_plan.h"
#include "readers.h"
#include "references.h"

namespace {

constexpr int kRowsPerBlock = 64;

// The state of one ordering run.
struct OrderingPass {
    bool fast = false;     // the constant-time questions apply
    bool reliable = true;  // the chain stack matches the parent links
    int depth = 0;         // entries on the chain stack
    uint32_t step = 0;     // stamp of the entry being ordered
    OrderingPlan *plan = nullptr;  // references resolved up front, when built
};

// ---- list edits ---------------------------------------------------------

void insertEntryAfter(CQuire &q, short prev, short node) {
    CalcEntry *t = q.Recalc->CalcTable;
    t[node].next = t[prev].next;
    t[prev].next = node;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    CalcEntryAux *aux = ix->aux;
    aux[node].inList = 1;
    if (ix->predValid) {
        aux[node].pred = prev;
        if (t[node].next) aux[t[node].next].pred = node;
    }
}

// Step d of ordering: an entry whose formula cannot be walked leaves the
// list for the free list.
void dropUnwalkableEntry(CQuire &q, short e) {
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    t[e].flag = CALC_FREE;
    unlinkEntry(*q.Recalc, *ix, e);
    t[e].parent = 0;
    t[e].next = q.Recalc->freeHead;
    q.Recalc->freeHead = e;
    ix->forwardKnown = false;  // it may have been another entry's parent
    forgetRecordedReads(ix->hidden, e);
    forgetReaders(q);
}

// ---- the plain move ---------------------------------------------------------

short moveNodePlain(CQuire &q, short node, short current, short prev) {
    CalcType *calc = q.Recalc;
    CalcEntry *t = calc->CalcTable;
    const int limit = calc->CTblEntrys;
    int steps = 0;
    for (short c = current; c != 0 && steps <= limit; c = t[c].parent, ++steps) {
        if (c == node) {
            if (calc->circular == 0) calc->circular = node;
            return prev;
        }
        if (c < 0 || c >= limit) break;
    }
    if (node == 0) return prev;  // entry 0 ends the list: never found after current
    short before = current;
    steps = 0;
    for (short i = t[current].next; i != node; before = i, i = t[i].next) {
        if (i <= 0 || i >= limit || ++steps > limit) return prev;
    }
    t[before].next = t[node].next;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    ix->predValid = false;
    ix->positionsValid = false;
    ix->forwardKnown = false;
    t[node].parent = current;
    t[node].next = t[prev].next;
    t[prev].next = node;
    return node;
}

}  // namespace

// Indexes from a host are checked: one outside the table names no entry, and
// nothing moves.
short CQuire::ssMoveRecalcNode(short node, short current, short prev) {
    if (!Recalc) return prev;
    const int limit = Recalc->CTblEntrys;
    if (node < 0 || node >= limit || current < 0 || current >= limit || prev < 0 || prev >= limit)
        return prev;
    calcIndex_->clean = false;
    calcIndex_->allOrdered = false;  // a host's move may bring in unvisited entries
    return moveNodePlain(*this, node, current, prev);
}

namespace {

// ---- the constant-time move -------------------------------------------------

short moveNodeFast(CQuire &q, short node, short current, short prev, OrderingPass &pass) {
    if (!pass.reliable) return moveNodePlain(q, node, current, prev);
    if (node <= 0 || node >= q.Recalc->CTblEntrys) return prev;
    CalcEntry *t = q.Recalc->CalcTable;
    CalcTableIndex *ix = EngineInternals::calcIndex(q);
    CalcEntryAux &a = ix->aux[node];
    if (a.onChain) {
        if (q.Recalc->circular == 0) q.Recalc->circular = node;
        return prev;
    }
    // Not after the current entry: already ordered, moved in front of it in
    // this step, or not listed at all.
    if (!a.inList || (t[node].flag & CALC_ORDERED) || a.moveStamp == pass.step) return prev;
    unlinkEntry(*q.Recalc, *ix, node);
    t[node].parent = current;
    insertEntryAfter(q, prev, node);
    a.moveStamp = pass.step;
    ix->positionsValid = false;
    return node;
}

// ---- the chain stack --------------------------------------------------------

void pushChain(CQuire &q, short e, OrderingPass &pass) {
    CalcEntryAux *aux = EngineInternals::calcIndex(q)->aux;
    short top = pass.depth ? aux[pass.depth - 1].stackSlot : 0;
    if (q.Recalc->CalcTable[e].parent != top) pass.reliable = false;
    if (!pass.reliable) return;
    aux[pass.depth++].stackSlot = e;
    aux[e].onChain = 1;
}

void popChain(CQuire &q, short e, OrderingPass &pass) {
    if (!pass.reliable) return;
    CalcEntryAux *aux = EngineInternals::calcIndex(q)->aux;
    if (pass.depth == 0 || aux[pass.depth - 1].stackSlot != e) {
        pass.reliable = false;
        return;
    }
    --pass.depth;
    aux[e].onChain = 0;
}

// ---- the references of one entry ------------------------------------------------

struct MoveContext {
    CQuire *engine;
    OrderingPass *pass;
    short current;
    short prev;
    bool ranges;  // this walk handles ranges (else cell references)
};

// Most formulas have a few references: they are collected in one walk.
struct CollectedReferences {
    static constexpr int kCapacity = 32;
    Reference refs[kCapacity];
    int count = 0;  // all references met, also those past the capacity
};

bool collectReference(const Reference &ref, void *user) {
    auto *c = static_cast<CollectedReferences *>(user);
    if (c->count < CollectedReferences::kCapacity) c->refs[c->count] = ref;
    ++c->count;
    return true;
}

short moveReferenced(CQuire &q, short node, short current, short prev, OrderingPass &pass) {
    return pass.fast ? moveNodeFast(q, node, current, prev, pass)
                     : moveNodePlain(q, node, current, prev);
}

// Moves the entries of the formula cells in a range, column by column. Only
// regions of the store that hold cells are visited.
short moveRangeReaders(CQuire &q, const Reference &r, short current, short prev,
                       OrderingPass &pass) {
    const spreadsheet *sheet = q.sheet;
    int c1 = r.col1 < 0 ? 0 : r.col1, c2 = r.col2 > 255 ? 255 : r.col2;
    int r1 = r.row1 < 0 ? 0 : r.row1, r2 = r.row2 > 8191 ? 8191 : r.row2;
    for (int c = c1; c <= c2; ++c) {
        for (int blockStart = r1 - r1 % kRowsPerBlock; blockStart <= r2;
             blockStart += kRowsPerBlock) {
            if (!sheet->blocks[(c / 32) * 128 + blockStart / kRowsPerBlock]) continue;
            int from = blockStart < r1 ? r1 : blockStart;
            int to = blockStart + kRowsPerBlock - 1 > r2 ? r2 : blockStart + kRowsPerBlock - 1;
            for (int row = from; row <= to; ++row) {
                short node = storedRecalcIndex(sheet, c, row);
                if (node) prev = moveReferenced(q, node, current, prev, pass);
            }
        }
    }
    return prev;
}

short orderingMove(CQuire &q, const Reference &ref, short current, short prev, OrderingPass &pass) {
    if (ref.isRange) return moveRangeReaders(q, ref, current, prev, pass);
    short node = storedRecalcIndex(q.sheet, ref.col1, ref.row1);
    return node ? moveReferenced(q, node, current, prev, pass) : prev;
}

bool moveVisitor(const Reference &ref, void *user) {
    auto *m = static_cast<MoveContext *>(user);
    if (ref.isRange != m->ranges) return true;
    m->prev = orderingMove(*m->engine, ref, m->current, m->prev, *m->pass);
    return true;
}

// Moves the entries a formula reads: its cell references first, then its
// ranges, each in bytecode order.
void moveAllReferenced(CQuire &q, const char *code, short cur, short &prev, OrderingPass &pass,
                       bool cells) {
    const CalcEntry &e = q.Recalc->CalcTable[cur];
    int bad;
    MoveContext m{&q, &pass, cur, prev, false};
    const HiddenReadLog &log = EngineInternals::calcIndex(q)->hidden;
    if (cells) walkFormulaReads(log, cur, code, e.col, e.row, q.argCount, moveVisitor, &m, &bad);
    m.ranges = true;
    walkFormulaReads(log, cur, code, e.col, e.row, q.argCount, moveVisitor, &m, &bad);
    prev = m.prev;
}

void dropEntryDuringOrdering(CQuire &q, short cur, int badOpcode, OrderingPass &pass) {
    if (badOpcode >= 0) q.ssEPrintf("ssIsCellRefered: Illegal opcode `%x'", badOpcode);
    if (pass.fast) popChain(q, cur, pass);
    dropUnwalkableEntry(q, cur);
}

// Steps d to g with the references resolved up front (see orderEntry).
bool orderPlannedEntry(CQuire &q, short cur, short &prev, OrderingPass &pass) {
    const OrderingPlan &plan = *pass.plan;
    const uint8_t kind = plan.kind[cur];
    if (!(kind & OrderingPlan::kWalkable)) {
        int bad = -1;
        const CalcEntry &e = q.Recalc->CalcTable[cur];
        if (plan.code[cur])  // walked again only to name the opcode it stopped at
            walkReferences(plan.code[cur], e.col, e.row, q.argCount, [](const Reference &, void *) { return true; },
                           nullptr, &bad);
        dropEntryDuringOrdering(q, cur, bad, pass);
        return (kind & OrderingPlan::kOwnFormula) != 0;
    }
    if (!(kind & OrderingPlan::kHasReferences)) return (kind & OrderingPlan::kOwnFormula) != 0;
    const int16_t *node = plan.nodes + plan.first[cur];
    for (int32_t i = 0; i < plan.count[cur]; ++i)
        if (node[i]) prev = moveReferenced(q, node[i], cur, prev, pass);
    if (kind & OrderingPlan::kHasRanges) moveAllReferenced(q, plan.code[cur], cur, prev, pass, false);
    return true;
}

// Steps d to g for the entry `cur`: returns false when the ordering pass
// ends here (an entry without references whose cell holds no formula).
bool orderEntry(CQuire &q, short cur, short &prev, OrderingPass &pass) {
    if (pass.plan) return orderPlannedEntry(q, cur, prev, pass);
    CalcEntry &e = q.Recalc->CalcTable[cur];
    const short col = e.col, row = e.row;
    const char *code = storedFormula(q.sheet, q.formTab, q.formTabSize, col, row);
    int bad = -1;
    CollectedReferences found;
    bool walkable = code && walkFormulaReads(EngineInternals::calcIndex(q)->hidden, cur, code, col,
                                             row, q.argCount, collectReference, &found, &bad);
    if (!walkable) {
        dropEntryDuringOrdering(q, cur, bad, pass);
        found.count = 0;
    }
    if (found.count == 0) return q.ssGetRecalcIndex(col, row) != 0;
    if (found.count <= CollectedReferences::kCapacity) {
        // Cell references first, then ranges, each in bytecode order.
        for (int i = 0; i < found.count; ++i)
            if (!found.refs[i].isRange) prev = orderingMove(q, found.refs[i], cur, prev, pass);
        for (int i = 0; i < found.count; ++i)
            if (found.refs[i].isRange) prev = orderingMove(q, found.refs[i], cur, prev, pass);
        return true;
    }
    moveAllReferenced(q, code, cur, prev, pass, true);
    return true;
}

}  // namespace

// ---- ordering -----------------------------------------------------------------

void CQuire::ssOrderCalcTbl() {
    if (!Recalc || !sheet) return;
    CalcTableIndex *ix = calcIndex_;
    // Every listed entry visited by a pass that reached the end of the list,
    // and nothing relinked since: a new pass would skip them all.
    if (ix->allOrdered) {
        Recalc->ToOrder = 0;
        return;
    }
    OrderingPass pass;
    pass.fast = ix->clean;  // every listed entry: flag 0x01 only, no parent
    ix->clean = false;
    if (pass.fast) {
        listPredecessor(*Recalc, *ix, 0);  // make the predecessors valid
        for (short i = Recalc->CalcTable[0].next; i; i = Recalc->CalcTable[i].next)
            ix->aux[i].onChain = 0;
        pass.plan = buildOrderingPlan(*this, calcIndex_->hidden);
    }

    CalcEntry *t = Recalc->CalcTable;
    short prev = 0, cur = t[0].next;
    while (cur != 0) {
        short start = prev;
        if (t[cur].flag & CALC_ORDERED) {
            if (pass.fast) popChain(*this, cur, pass);
            prev = cur;
            cur = t[cur].next;
            continue;
        }
        t[cur].flag |= CALC_ORDERED;
        if (pass.fast) {
            pushChain(*this, cur, pass);
            pass.step = ++ix->stamp;
        }
        if (!orderEntry(*this, cur, prev, pass)) break;
        cur = t[start].next;
        prev = start;
    }
    ix->allOrdered = cur == 0;
    freeOrderingPlan(pass.plan);
    Recalc->ToOrder = 0;
    // A fast pass that kept its chain stack knows its parents run forward.
    // Otherwise what moves and drops changed is checked when next needed; a
    // pass over an ordered list changes nothing.
    if (pass.fast && pass.reliable) {
        ix->forwardKnown = true;
        ix->parentsForward = true;
    }
    // Positions are renumbered here, in time proportional to the ordering
    // itself, rather than in the first update recalculation after it.
    establishListFacts(*Recalc, *ix);
}
