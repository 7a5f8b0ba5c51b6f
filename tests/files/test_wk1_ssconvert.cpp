// Another program reads what we write: ssconvert (from gnumeric) turns our
// WK1 files into CSV, and finds the values and texts the engine holds.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "quire_test.h"
#include "wk1_file.h"
#include "outside_check.h"

using namespace wk1_test;

namespace {

[[maybe_unused]] std::string findProgram(const char *name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return "";
}

// Rows of fields; quoted fields may hold commas, quotes and line breaks.
std::vector<std::vector<std::string>> parseCsv(const std::string &text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// Formats that ssconvert renders as dates or times rather than numbers.
bool dateOrTimeFormat(unsigned format) {
    const unsigned special = format & 0x0F;  // of the special formats (type 7)
    return (format & 0x70) == 0x70 && special >= 2 && special <= 12 && special != 5 && special != 6;
}

class SsconvertTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
#if defined(_WIN32)
        GTEST_SKIP() << "ssconvert is run on Linux only";
#else
        program_ = findProgram("ssconvert");
        if (program_.empty() && std::getenv("QUIRE_REQUIRE_SSCONVERT"))
            FAIL() << "ssconvert not found, and QUIRE_REQUIRE_SSCONVERT says it must run";
        if (program_.empty())
            QUIRE_SKIP_OUTSIDE_CI("ssconvert not found: install gnumeric (scripts/packages/ci-gnumeric.txt) "
                                  "to have another program read our WK1 files");
        // ssconvert wants a writable home for its settings and no display.
        setenv("HOME", dir_.string().c_str(), 1);
        unsetenv("DISPLAY");
#endif
    }
    void TearDown() override {
        q.sslib_close();
        ScratchDirTest::TearDown();
    }

    // Exports q, has ssconvert read it, and compares every cell it shows.
    void expectSsconvertReadsWhatWeHold(int *checked) {
        ASSERT_EQ(q.sslib_export_to_WK1("ours.wk1"), 0);
        const std::string command =
            "'" + program_ + "' -T Gnumeric_stf:stf_csv ours.wk1 ours.csv > ssconvert.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile("ssconvert.log");
        const auto rows = parseCsv(readFile("ours.csv"));
        auto fieldAt = [&](int col, int row) -> std::string {
            if (row >= int(rows.size()) || col >= int(rows[size_t(row)].size())) return "";
            return rows[size_t(row)][size_t(col)];
        };
        *checked = 0;
        const RangeType used = *q.sheet->sheetRange;
        for (short col = 0; col <= used.col2; ++col) {
            for (short row = 0; row <= used.row2; ++row) {
                const MemCell *cell = q.ssGetCellAddr(col, row);
                if (!cell || (cell->Flag & CELL_ERROR_MASK)) continue;
                SCOPED_TRACE(testing::Message() << "column " << col << " row " << row);
                const std::string field = fieldAt(col, row);
                double value;
                char *text = nullptr;
                const unsigned char type = q.ssGetCellValue(col, row, &value, &text);
                if (type == TYPE_TEXT) {
                    EXPECT_EQ(field, text);
                    ++*checked;
                } else if (type == TYPE_NUMBER && !dateOrTimeFormat(cell->format)) {
                    char *end = nullptr;
                    const double read = std::strtod(field.c_str(), &end);
                    EXPECT_TRUE(!field.empty() && *end == '\0') << "'" << field << "'";
                    EXPECT_LE(std::fabs(read - value), 1e-9 * std::max(1.0, std::fabs(value)))
                        << field << " for " << value;
                    ++*checked;
                }
            }
        }
    }
    std::string program_;
    CQuire q;
};

TEST_F(SsconvertTest, ReadsOurExportOfEveryCellKind) {
    ASSERT_NE(q.sslib_new(), nullptr);
    q.ssPutValue(0, 0, 5);
    q.ssPutValue(0, 1, -0.125);
    q.ssPutValue(0, 2, 123456.789);
    q.ssPutValue(0, 3, 1e22);
    q.ssPutLabel(1, 0, "'left");
    q.ssPutLabel(1, 1, "\"right");
    q.ssPutLabel(1, 2, "^centre, with a comma");
    q.ssPutBlank(1, 3);
    const char *formulas[][3] = {
        {"2", "0", "A1*2+A2"}, {"2", "1", "@SUM(A1..A3)"}, {"2", "2", "@IF(A1>2,\"big\",\"small\")"},
        {"2", "3", "\"x\"&B1"}, {"3", "0", "TOTAL*2"}, {"3", "1", "@ROUND(C1/3,4)"},
        {"3", "2", "C1-$A$2"}, {"3", "3", "@UPPER(\"abc\")"}, {"4", "5", "D1+A1"},
    };
    ASSERT_EQ(wkslr_define(q.fileContext, "TOTAL", 0, 0, 0, 0), 0);
    for (const auto &f : formulas) {
        std::string text = f[2];
        ASSERT_EQ(q.ssStrToFormula(short(std::atoi(f[0])), short(std::atoi(f[1])), text.data()), 1)
            << text;
    }
    q.sslib_recalc(1);
    int checked = 0;
    expectSsconvertReadsWhatWeHold(&checked);
    EXPECT_EQ(checked, 16);
}

TEST_F(SsconvertTest, ReadsOurExportOfTheRealFiles) {
    for (const char *name : {"KSBASE.WK1", "PF.WK1", "PFVALUES.WK1"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(q.sslib_import_from_WK1((fixtureDir() / name).string().c_str()), 0);
        int checked = 0;
        expectSsconvertReadsWhatWeHold(&checked);
        EXPECT_GT(checked, 500);
        q.sslib_close();
    }
}

}  // namespace
