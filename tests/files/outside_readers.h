// Helpers of the tests in which other programs read our WK1 files: finding
// the program (a test without it skips, or fails under CI=true), the sheets
// they read, and what the engine itself means by each formula.
#ifndef QUIRE_TESTS_OUTSIDE_READERS_H
#define QUIRE_TESTS_OUTSIDE_READERS_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "outside_check.h"
#include "quire_test.h"
#include "wk1_file.h"

namespace wk1_test {

inline std::string findProgram(const char *name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && std::filesystem::exists(candidate)) return candidate.string();
    }
    return "";
}

// CI installs every outside program (CI=true, or the settings of
// .ci/services/), so there a missing one is a failure.
inline bool outsideProgramsRequired() {
    return quire_test::outsideChecksRequired() || std::getenv("QUIRE_REQUIRE_SSCONVERT") ||
           std::getenv("QUIRE_REQUIRE_WK1_READERS");
}

// A scratch folder and the outside programs a test needs. Call need() from
// SetUp: without the program the test skips, or fails under CI=true.
class OutsideReaderTest : public ScratchDirTest {
protected:
    void need(const char *program, const char *packageList) {
#if defined(_WIN32)
        (void)packageList;
        GTEST_SKIP() << program << " is run on Linux only";
#else
        std::string &path = programs_[program];
        path = findProgram(program);
        if (!path.empty()) {
            // ssconvert wants a writable home for its settings, and no display.
            setenv("HOME", dir_.string().c_str(), 1);
            unsetenv("DISPLAY");
            return;
        }
        if (outsideProgramsRequired())
            FAIL() << program << " not found, and CI=true says the outside readers must run "
                   << "(scripts/packages/" << packageList << ")";
        GTEST_SKIP() << program << " not found: install the packages of scripts/packages/"
                     << packageList << " to have it read our WK1 files";
#endif
    }
    const std::string &program(const char *name) { return programs_[name]; }

private:
    std::map<std::string, std::string> programs_;
};

// Rows of fields; quoted fields may hold commas, quotes and line breaks.
inline std::vector<std::vector<std::string>> parseCsv(const std::string &text) {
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

inline std::string fieldAt(const std::vector<std::vector<std::string>> &rows, int col, int row) {
    if (row >= int(rows.size()) || col >= int(rows[size_t(row)].size())) return "";
    return rows[size_t(row)][size_t(col)];
}

inline std::string cellName(int col, int row) {
    std::string a;
    if (col >= 26) a += char('A' + col / 26 - 1);
    a += char('A' + col % 26);
    return a + std::to_string(row + 1);
}

// A rectangle of cells; a cell is a range of one.
struct Area {
    int col1, row1, col2, row2;
    bool range;
    bool operator<(const Area &o) const {
        return std::tie(range, col1, row1, col2, row2) <
               std::tie(o.range, o.col1, o.row1, o.col2, o.row2);
    }
    bool operator==(const Area &o) const { return !(*this < o) && !(o < *this); }
    bool holds(int col, int row) const {
        return col >= col1 && col <= col2 && row >= row1 && row <= row2;
    }
};

inline std::string describe(const std::vector<Area> &areas) {
    std::string s;
    for (const Area &a : areas) {
        s += s.empty() ? "" : " ";
        s += cellName(a.col1, a.row1);
        if (a.range) s += ".." + cellName(a.col2, a.row2);
    }
    return s;
}

// The cells and ranges the formula in (col, row) reads, as the engine decodes
// its bytecode, sorted.
inline std::vector<Area> engineReferences(CQuire &q, int col, int row) {
    char cells[1024], ranges[1024];
    short cellCount = 0, rangeCount = 0;
    std::vector<Area> out;
    if (!q.ssGetReferedCells(short(col), short(row), cells, ranges, &cellCount, &rangeCount))
        return out;
    // Each list starts one byte into its buffer: 16-bit values, cells as
    // (col, row), ranges as (col1, row1, col2, row2).
    auto at = [](const char *list, int i) {
        int16_t v;
        std::memcpy(&v, list + 1 + 2 * i, 2);
        return int(v);
    };
    for (int i = 0; i < cellCount; ++i)
        out.push_back({at(cells, 2 * i), at(cells, 2 * i + 1), at(cells, 2 * i),
                       at(cells, 2 * i + 1), false});
    for (int i = 0; i < rangeCount; ++i)
        out.push_back({at(ranges, 4 * i), at(ranges, 4 * i + 1), at(ranges, 4 * i + 2),
                       at(ranges, 4 * i + 3), true});
    std::sort(out.begin(), out.end());
    return out;
}

// The formula cells of the sheet, (col, row).
inline std::vector<std::pair<int, int>> formulaCells(CQuire &q) {
    std::vector<std::pair<int, int>> out;
    if (!q.sheet || !q.sheet->sheetRange) return out;
    const RangeType used = *q.sheet->sheetRange;
    for (int row = 0; row <= used.row2 && row < 8192; ++row)
        for (int col = 0; col <= used.col2 && col < 256; ++col)
            if (q.ssGetCellFormulaBin(short(col), short(row))) out.push_back({col, row});
    return out;
}

inline std::string formulaText(CQuire &q, int col, int row) {
    char text[2048] = "";
    q.ssGetCellFormulaStr(short(col), short(row), text);
    return text;
}

// Formula cells whose value does not rest on `own` (a test of the formula
// alone) being false, directly or through the cells they read.
inline std::set<std::pair<int, int>> cellsResting(CQuire &q,
                                                  const std::function<bool(int, int)> &own) {
    const std::vector<std::pair<int, int>> formulas = formulaCells(q);
    std::set<std::pair<int, int>> tainted;
    for (const auto &[c, r] : formulas)
        if (!own(c, r)) tainted.insert({c, r});
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[c, r] : formulas) {
            if (tainted.count({c, r})) continue;
            for (const Area &a : engineReferences(q, c, r)) {
                const bool readsTainted = std::any_of(tainted.begin(), tainted.end(), [&](auto t) {
                    return a.holds(t.first, t.second);
                });
                if (readsTainted) {
                    tainted.insert({c, r});
                    grew = true;
                    break;
                }
            }
        }
    }
    std::set<std::pair<int, int>> out;
    for (const auto &cell : formulas)
        if (!tainted.count(cell)) out.insert(cell);
    return out;
}

// The sheets other programs read in these tests: the real WK1 files, the
// plant evaluation, the loan schedule and random sheets, each loaded into
// an engine and recalculated.
struct SheetSource {
    std::string name;
    std::function<bool(CQuire &)> load;
};

inline std::filesystem::path examplesDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
}

inline bool openExample(CQuire &q, const std::filesystem::path &path) {
    std::string name = path.string();
    if (!q.sslib_open(name.data(), nullptr)) return false;
    q.sslib_recalc(1);
    return true;
}

// A random sheet of formulas over constants, for other programs to
// recalculate: constants in rows 1-10 and 41-50 and in columns I-J of every
// row, formulas in A11..H40 reading them and the formulas of rows above
// their own. Their references have offsets of either sign and zero,
// relative and absolute parts, cells and ranges, and never read an empty
// cell (where comparisons differ between programs) or make a loop.
inline void fillReaderSheet(CQuire &q, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto constant = [&] { return (rng() % 20000) / 16.0 - 400; };
    for (int row = 0; row < 50; ++row)
        for (int col = 0; col < 10; ++col)
            if (row < 10 || row >= 40 || col >= 8) q.ssPutValue(short(col), short(row), constant());
    for (int row = 10; row < 40; ++row) {
        for (int col = 0; col < 8; ++col) {
            auto ref = [&] {
                int c = pick(8), r;
                switch (pick(4)) {
                    case 0: r = pick(10); break;                                // rows above
                    case 1: r = 40 + pick(10); break;                           // rows below
                    case 2: r = row > 10 ? 10 + pick(row - 10) : pick(10); break;  // formulas above
                    default:  // the constants beside, in its own row or one above
                        c = 8 + pick(2);
                        r = pick(2) ? row : pick(row);
                        break;
                }
                std::string s;
                if (pick(3) == 0) s += '$';
                s += char('A' + c);
                if (pick(3) == 0) s += '$';
                return s + std::to_string(r + 1);
            };
            auto range = [&] {
                const int first = pick(6), last = first + 1 + pick(2);
                const int r = pick(2) ? 0 : 40, h = pick(10);
                const std::string dollar = pick(3) ? "" : "$";
                return dollar + char('A' + first) + dollar + std::to_string(r + 1) + ".." +
                       char('A' + last) + std::to_string(r + h + 1);
            };
            std::string f;
            switch (pick(8)) {
                case 0: f = "+" + ref() + "+" + ref() + "*2"; break;
                case 1: f = "@SUM(" + range() + ")-" + ref(); break;
                case 2: f = "@MAX(" + ref() + "," + range() + ")"; break;
                case 3: f = "@IF(" + ref() + ">" + ref() + "," + ref() + ",-" + ref() + ")"; break;
                case 4: f = "@AVG(" + range() + ")/(" + ref() + "^2+1)"; break;
                case 5: f = "@ROUND(" + ref() + "/7,3)"; break;
                case 6: f = "@ABS(" + ref() + "-" + ref() + ")+@MIN(" + range() + ")"; break;
                default: f = "+" + ref(); break;
            }
            EXPECT_EQ(q.ssStrToFormula(short(col), short(row), f.data()), 1) << f;
        }
    }
    q.sslib_recalc(1);
}

// True when a reference of the formula text, written for the cell in row
// `row`, has a relative row part that points above it. Texts in quotes are
// passed over; a name (letters right before) is no reference.
inline bool hasNegativeRowOffset(const std::string &formula, int row) {
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool quoted = false;
    for (size_t i = 0; i < formula.size(); ++i) {
        const char c = formula[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '$' && !letter(c))) continue;
        if (i > 0 && (letter(formula[i - 1]) || digit(formula[i - 1]) || formula[i - 1] == '_' ||
                      formula[i - 1] == '@'))
            continue;
        size_t j = i + (c == '$');
        const size_t letters = j;
        while (j < formula.size() && letter(formula[j])) ++j;
        if (j == letters || j - letters > 2) continue;
        const bool absoluteRow = j < formula.size() && formula[j] == '$';
        j += absoluteRow;
        const size_t digits = j;
        while (j < formula.size() && digit(formula[j])) ++j;
        if (j == digits || (j < formula.size() && (letter(formula[j]) || formula[j] == '_'))) continue;
        if (!absoluteRow && std::stoi(formula.substr(digits, j - digits)) - 1 < row) return true;
        i = j - 1;
    }
    return false;
}

inline std::vector<SheetSource> readerSheets(int randomSheets = 40) {
    std::vector<SheetSource> out;
    for (const char *name : {"KSBASE.WK1", "PF.WK1", "PFVALUES.WK1"})
        out.push_back({name, [name](CQuire &q) {
                           return q.sslib_import_from_WK1((fixtureDir() / name).string().c_str()) == 0;
                       }});
    out.push_back({"plant", [](CQuire &q) { return openExample(q, examplesDir() / "plant" / "plant.qsf"); }});
    out.push_back({"loan schedule",
                   [](CQuire &q) { return openExample(q, examplesDir() / "loan_schedule.qsf"); }});
    for (int i = 0; i < randomSheets; ++i)
        out.push_back({"random sheet " + std::to_string(i), [i](CQuire &q) {
                           if (!q.sslib_new()) return false;
                           fillReaderSheet(q, 20270101u + unsigned(i));
                           return true;
                       }});
    return out;
}

}  // namespace wk1_test

#endif
