// Worksheets for the study tests: the plant example and small sheets made
// here, each opened in a fresh engine for brute-force reference values.
#ifndef QUIRE_TESTS_STUDY_FIXTURES_H
#define QUIRE_TESTS_STUDY_FIXTURES_H

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CQuire.h"
#include "scratch_dir.h"

namespace study_test {

inline std::string sourceDir() {
    std::string here = __FILE__;  // <source>/tests/studies/study_fixtures.h
    for (int i = 0; i < 3; ++i) here = here.substr(0, here.find_last_of("/\\"));
    return here;
}

// "B24" as 0-based column and row.
inline void cellOf(const std::string &address, short *col, short *row) {
    size_t i = 0;
    int c = 0;
    while (i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])))
        c = c * 26 + (std::toupper(static_cast<unsigned char>(address[i++])) - 'A' + 1);
    *col = short(c - 1);
    *row = short(std::stoi(address.substr(i)) - 1);
}

inline std::string plantPath() { return sourceDir() + "/examples/plant/plant.qsf"; }

// Writes cells ("A1" -> number or formula text) as a .qsf file.
inline void writeSheet(const std::string &path, const std::map<std::string, std::string> &cells) {
    CQuire e;
    e.sslib_new();
    for (const auto &[address, text] : cells) {
        short col = 0, row = 0;
        cellOf(address, &col, &row);
        char *end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (end && *end == '\0' && !text.empty()) {
            e.ssPutValue(col, row, v);
        } else {
            std::vector<char> f(text.begin(), text.end());
            f.resize(2048, '\0');
            ASSERT_NE(e.ssStrToFormula(col, row, f.data()), 0) << address << " " << text;
        }
    }
    e.sslib_recalc(1);
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    ASSERT_EQ(e.sslib_write_to_wks_file(name.data()), 0);
    e.sslib_close();
}

// The value of `out` after setting `inputs` in a freshly loaded sheet and a
// full recalculation: the reference every study result is checked against.
inline double bruteForce(const std::string &path, const std::map<std::string, double> &inputs,
                         const std::string &out) {
    CQuire e;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    EXPECT_NE(e.sslib_open(name.data(), nullptr), nullptr);
    const auto cell = cellOf;
    for (const auto &[address, v] : inputs) {
        short c, r;
        cell(address, &c, &r);
        e.ssPutValue(c, r, v);
    }
    e.sslib_recalc(1);
    short c, r;
    cell(out, &c, &r);
    const MemCell *m = e.ssGetCellAddr(c, r);
    const double v = m && (m->Flag & CELL_NUMBER) && !(m->Flag & CELL_ERROR_MASK) ? m->value : NAN;
    e.sslib_close();
    return v;
}

}  // namespace study_test

#endif
