// The formula table's look-up aids against a plain scan of the table, the
// way the table is defined: identical bytecode shared, the last free slot
// taken, growth by 64.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "quire_test.h"

namespace {

// The table as a plain scan sees it.
class PlainFormulaTable {
public:
    PlainFormulaTable() : slots_(64) {}

    int add(const std::string &code) {
        int freeSlot = -1;
        for (int i = 0; i < int(slots_.size()); ++i) {
            if (slots_[i].refs == 0) {
                freeSlot = i;
            } else if (slots_[i].code == code) {
                ++slots_[i].refs;
                return i;
            }
        }
        if (freeSlot < 0) {
            freeSlot = int(slots_.size());
            slots_.resize(slots_.size() + 64);
        }
        slots_[freeSlot] = Slot{1, code};
        return freeSlot;
    }

    void release(int index) {
        if (--slots_[index].refs == 0) slots_[index].code.clear();
    }

    void expectSameAs(const CQuire &q) const {
        ASSERT_EQ(q.formTabSize, int(slots_.size()));
        for (int i = 0; i < q.formTabSize; ++i) {
            ASSERT_EQ(q.formTab[i].refCount, slots_[i].refs) << i;
            if (slots_[i].refs)
                ASSERT_EQ(std::string(q.formTab[i].code, q.formTab[i].length), slots_[i].code);
            else
                ASSERT_EQ(q.formTab[i].code, nullptr);
        }
    }

private:
    struct Slot {
        int refs = 0;
        std::string code;
    };
    std::vector<Slot> slots_;
};

std::string formulaNumber(int n) { return Bytecode().integer(int16_t(n)).cell(n % 7, 1).op(0x09).code(); }

}  // namespace

using FormulaTable = EngineTest;

TEST_F(FormulaTable, AgreesWithAPlainScanOnRandomAddsAndReleases) {
    PlainFormulaTable plain;
    std::map<int, int> cellIndex;  // row -> formula index, for cells that hold one
    std::mt19937 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        int row = int(rng() % 400);
        bool put = rng() % 3 != 0;
        if (put) {
            // A small pool of formulas early on gives many shared entries; a
            // wide one later makes the table grow.
            int pool = step < 8000 ? 50 : 3000;
            std::string code = formulaNumber(int(rng() % pool));
            auto it = cellIndex.find(row);
            if (it != cellIndex.end()) plain.release(it->second);
            int expected = plain.add(code);
            ASSERT_EQ(q.ssPutCellFormulaBin(0, short(row), code.data()), 1);
            ASSERT_EQ(q.ssGetCellAddr(0, short(row))->formIndex, expected) << "step " << step;
            cellIndex[row] = expected;
        } else if (cellIndex.count(row)) {
            plain.release(cellIndex[row]);
            cellIndex.erase(row);
            ASSERT_EQ(q.ssDelContents(0, short(row)), 1);
        }
        if (step % 1000 == 0) plain.expectSameAs(q);
    }
    plain.expectSameAs(q);
}

TEST_F(FormulaTable, RefusesTheEntryPastItsLimit) {
    // 32704 distinct formulas fill the table; the next one is refused, the
    // table is intact and shared formulas still work.
    std::vector<std::string> codes;
    for (int i = 0; i < 32704; ++i) {
        std::string code = Bytecode().number(double(i) + 0.5).code();
        ASSERT_GE(q.ssAddToFormTbl(code.data()), 0) << i;
        codes.push_back(code);
    }
    EXPECT_EQ(q.formTabSize, 32704);
    std::string extra = Bytecode().number(-1.0).code();
    EXPECT_EQ(q.ssAddToFormTbl(extra.data()), -1);
    EXPECT_EQ(q.formTabSize, 32704);
    short again = q.ssAddToFormTbl(codes[5].data());
    EXPECT_GE(again, 0);
    EXPECT_EQ(q.formTab[again].refCount, 2);
}
