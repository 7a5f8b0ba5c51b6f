// Another program decodes the references we write: wks2raw (libwps' test
// program) prints every formula it reads with the cells and ranges it
// found, and each must be the one the engine means, in both reference forms.
#include <map>
#include <string>
#include <vector>

#include "outside_readers.h"
#include "run_program.h"

using namespace wk1_test;

namespace {

// The number after `key` at or after `from` in `text`, or -1.
int numberAfter(const std::string &text, const std::string &key, size_t from = 0) {
    const size_t at = text.find(key, from);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size());
}

// One "(... librevenge:type: librevenge-cell)" or "-cells)" group.
Area areaOf(const std::string &group, bool range) {
    if (!range) {
        const int c = numberAfter(group, "librevenge:column: "), r = numberAfter(group, "librevenge:row: ");
        return {c, r, c, r, false};
    }
    Area a{numberAfter(group, "librevenge:start-column: "), numberAfter(group, "librevenge:start-row: "),
           numberAfter(group, "librevenge:end-column: "), numberAfter(group, "librevenge:end-row: "), true};
    if (a.col1 > a.col2) std::swap(a.col1, a.col2);
    if (a.row1 > a.row2) std::swap(a.row1, a.row2);
    return a;
}

// For every cell wks2raw shows with a formula: the references it decoded.
// Its lines list a cell's properties in name order, so the cell's own column
// comes before the formula and its own row is the last row of the line.
std::map<std::pair<int, int>, std::vector<Area>> decodedFormulas(const std::string &output) {
    std::map<std::pair<int, int>, std::vector<Area>> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t formula = line.find("librevenge:formula: (");
        if (line.find("openSheetCell(") == std::string::npos || formula == std::string::npos)
            continue;
        const size_t ownRow = line.rfind("librevenge:row: ");
        const int col = numberAfter(line.substr(0, formula), "librevenge:column: ");
        const int row = numberAfter(line, "librevenge:row: ", ownRow);
        std::vector<Area> &areas = out[{col, row}];
        const std::string body = line.substr(formula, ownRow - formula);
        for (size_t at = 0; (at = body.find("librevenge:type: librevenge-cell", at)) != std::string::npos;) {
            const bool range = body.compare(at + 32, 2, "s)") == 0;
            const size_t open = body.rfind('(', at);
            areas.push_back(areaOf(body.substr(open, at - open), range));
            at += 32;
        }
        std::sort(areas.begin(), areas.end());
    }
    return out;
}

class LibwpsTest : public OutsideReaderTest {
protected:
    void SetUp() override {
        OutsideReaderTest::SetUp();
        need("wks2raw", "ci-libwps.txt");
    }

    // Exports q, lets wks2raw decode it, and compares every formula's
    // references; returns how many formulas it decoded as meant.
    int expectReferencesAsMeant(CQuire &q, int *formulas) {
        EXPECT_EQ(q.sslib_export_to_WK1("ours.wk1"), 0);
        const ProgramRun run = runProgram(program("wks2raw"), {"ours.wk1"});
        EXPECT_EQ(run.code, 0) << run.err;
        const auto decoded = decodedFormulas(run.out);
        int asMeant = 0, listed = 0;
        *formulas = 0;
        for (const auto &[col, row] : formulaCells(q)) {
            ++*formulas;
            const std::vector<Area> meant = engineReferences(q, col, row);
            const auto got = decoded.find({col, row});
            if (got != decoded.end() && got->second == meant) {
                ++asMeant;
                continue;
            }
            if (++listed <= 10)
                ADD_FAILURE() << cellName(col, row) << " " << formulaText(q, col, row)
                              << ": the engine reads " << describe(meant) << ", wks2raw "
                              << (got == decoded.end() ? "no formula" : describe(got->second));
        }
        return asMeant;
    }
};

TEST_F(LibwpsTest, DecodesEveryReferenceAsTheEngineMeansIt) {
    for (const SheetSource &source : readerSheets()) {
        for (int absolute = 0; absolute < 2; ++absolute) {
            SCOPED_TRACE(source.name + (absolute ? ", absolute references" : ""));
            CQuire q;
            ASSERT_TRUE(source.load(q));
            ASSERT_EQ(q.sslib_set_WK1_options(nullptr, absolute), 1);
            int formulas = 0;
            const int asMeant = expectReferencesAsMeant(q, &formulas);
            if (source.name == "plant")
                std::printf("plant, %s references: wks2raw decodes %d of %d formulas as meant\n",
                            absolute ? "absolute" : "relative", asMeant, formulas);
            q.sslib_close();
            if (HasFailure()) return;
        }
    }
}

}  // namespace
