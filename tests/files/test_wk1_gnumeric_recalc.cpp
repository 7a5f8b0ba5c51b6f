// Another program recalculates what we write: ssconvert (from gnumeric)
// reads our WK1 export, recalculates every formula and writes the values,
// which must be ours. With absolute references that holds for every formula
// but those using a function it does not import alike; without, for every
// formula with no reference to a row above its own (ssconvert misreads a
// negative row offset in the 14-bit form) and nothing resting on one.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "outside_readers.h"
#include "run_program.h"

using namespace wk1_test;

namespace {

// Functions whose formulas ssconvert does not compute as the engine does;
// cells resting on them are not compared either.
const char *const kNotImportedAlike[] = {
    "@TERM(", "@CTERM(",  // imported as other functions or not at all
    "@CELLPOINTER(",      // reads the cursor of a program with a cursor
    "@APP(",              // calls into the host program
    "@ERR",               // its ERR is shown as ssconvert's own error, not a value
    "@CHOOSE(",           // counts its choices from 1, the engine from 0
    "@ROUND(",            // rounds a negative half away from zero, the engine up
    "@@(",                // reads another worksheet file
};

bool importedAlike(const std::string &formula) {
    for (const char *name : kNotImportedAlike)
        if (formula.find(name) != std::string::npos) return false;
    return true;
}

// ssconvert keeps the result of a comparison or of #AND#, #OR# and #NOT# as
// a truth value, which no number equals: N3=1 is false where N3 holds
// C3=C4. Formulas reading one are not compared.
bool readsTruthValue(CQuire &q, int col, int row, const std::vector<std::vector<std::string>> &rows) {
    for (const Area &a : engineReferences(q, col, row))
        for (int c = a.col1; c <= a.col2; ++c)
            for (int r = a.row1; r <= a.row2; ++r)
                if (fieldAt(rows, c, r) == "TRUE" || fieldAt(rows, c, r) == "FALSE") return true;
    return false;
}

bool sameValue(CQuire &q, int col, int row, const std::string &field) {
    double value = 0;
    char *text = nullptr;
    const unsigned char type = q.ssGetCellValue(short(col), short(row), &value, &text);
    const unsigned error = q.ssGetCellFlag(short(col), short(row)) & CELL_ERROR_MASK;
    if (error == CELL_NA) return field == "#N/A";
    if (error == CELL_ERR) return !field.empty() && field[0] == '#';
    if (type == TYPE_TEXT) return text && field == text;
    // Comparisons and logic give ssconvert a truth value, the engine 1 or 0.
    if (field == "TRUE" || field == "FALSE") return value == (field == "TRUE" ? 1 : 0);
    char *end = nullptr;
    const double read = std::strtod(field.c_str(), &end);
    if (field.empty() || *end) return false;
    return std::fabs(read - value) <= 1e-9 * std::max(1.0, std::fabs(value));
}

std::string ourValue(CQuire &q, int col, int row) {
    double value = 0;
    char *text = nullptr;
    const unsigned error = q.ssGetCellFlag(short(col), short(row)) & CELL_ERROR_MASK;
    if (error) return error == CELL_NA ? "NA" : "ERR";
    if (q.ssGetCellValue(short(col), short(row), &value, &text) == TYPE_TEXT)
        return "'" + std::string(text ? text : "") + "'";
    char out[32];
    std::snprintf(out, sizeof out, "%.17g", value);
    return out;
}

class GnumericRecalcTest : public OutsideReaderTest {
protected:
    void SetUp() override {
        OutsideReaderTest::SetUp();
        need("ssconvert", "ci-gnumeric.txt");
    }

    // The rows of values ssconvert computes from our export of q.
    std::vector<std::vector<std::string>> recalculatedByGnumeric(CQuire &q) {
        EXPECT_EQ(q.sslib_export_to_WK1("ours.wk1"), 0);
        const ProgramRun run = runProgram(
            program("ssconvert"), {"--recalc", "-T", "Gnumeric_stf:stf_assistant", "-O",
                                   "format=raw separator=, quoting-mode=auto", "ours.wk1", "ours.csv"});
        EXPECT_EQ(run.code, 0) << run.err;
        return parseCsv(readFile("ours.csv"));
    }
};

TEST_F(GnumericRecalcTest, RecalculatesOurValues) {
    for (const SheetSource &source : readerSheets()) {
        for (int absolute = 1; absolute >= 0; --absolute) {
            SCOPED_TRACE(source.name + (absolute ? ", absolute references" : ", relative references"));
            CQuire q;
            ASSERT_TRUE(source.load(q));
            ASSERT_EQ(q.sslib_set_WK1_options(nullptr, absolute), 1);
            const auto rows = recalculatedByGnumeric(q);
            const auto expected = cellsResting(q, [&](int col, int row) {
                const std::string formula = formulaText(q, col, row);
                return importedAlike(formula) && !readsTruthValue(q, col, row, rows) &&
                       (absolute || !hasNegativeRowOffset(formula, row));
            });
            int same = 0, formulas = 0, listed = 0;
            for (const auto &[col, row] : formulaCells(q)) {
                ++formulas;
                const std::string field = fieldAt(rows, col, row);
                if (sameValue(q, col, row, field)) {
                    ++same;
                } else if (expected.count({col, row}) && ++listed <= 10) {
                    ADD_FAILURE() << cellName(col, row) << " " << formulaText(q, col, row)
                                  << ": ours " << ourValue(q, col, row) << ", ssconvert '" << field
                                  << "'";
                }
            }
            if (source.name == "plant")
                std::printf("plant, %s references: ssconvert recalculates %d of %d formulas to our "
                            "values (%zu compared)\n",
                            absolute ? "absolute" : "relative", same, formulas, expected.size());
            q.sslib_close();
            if (HasFailure()) return;
        }
    }
}

}  // namespace
