#include "text_sheet.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "CQuire.h"
#include "cell_view.h"
#include "exit_codes.h"
#include "formula_check.h"
#include "report.h"

namespace {

constexpr size_t kTextMax = sizeof(GRIDCELL{}.text) - 1;
// The calc table holds 32,767 entries, its head included.
constexpr long kMaxFormulaCells = 32766;

bool readAll(std::FILE *in, std::string &data) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
    return !std::ferror(in);
}

bool blankOrComment(const std::string &line) {
    size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

// "ADDRESS<TAB>TEXT" or "ADDRESS TEXT". After a tab the text is taken as it
// stands; after blanks, further blanks are skipped.
void splitLine(const std::string &line, std::string &address, std::string &text) {
    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    address = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    text.clear();
    if (end == std::string::npos) return;
    if (line[end] == '\t') {
        text = line.substr(end + 1);
    } else {
        size_t t = line.find_first_not_of(" \t", end);
        if (t != std::string::npos) text = line.substr(t);
    }
}

void formulaLimit(const std::string &where, const std::string &name, Reporter &report) {
    report.error(where, "the sheet holds at most 32,766 formula cells, 32,704 of them "
                        "different; the rest of " + name + " is not read");
}

}  // namespace

// Text has no NUL bytes and few control characters; anything else (an
// image, a compiled program, a worksheet file) is refused as a whole.
bool looksLikeText(const std::string &data) {
    const size_t n = std::min<size_t>(data.size(), 65536);
    size_t control = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b == 0) return false;
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F) ++control;
    }
    return control * 20 <= n;
}

bool textFileAt(const std::string &path) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string head(65536, '\0');
    head.resize(std::fread(&head[0], 1, head.size(), f));
    std::fclose(f);
    return looksLikeText(head);
}

TextSheetResult readTextSheet(CQuire &engine, std::FILE *in, const std::string &name,
                              Reporter &report) {
    TextSheetResult result;
    std::string data;
    if (!readAll(in, data)) {
        report.error(name, std::string("cannot read: ") + std::strerror(errno ? errno : EIO));
        result.exitCode = kExitIoErr;
        return result;
    }
    if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    if (!looksLikeText(data)) {
        report.error(name, "not a text file");
        result.exitCode = kExitDataErr;
        return result;
    }

    Progress progress(report.stream(), "quire " + report.command() + ": lines read");
    auto cell = std::make_unique<GRIDCELL>();
    long number = 0, formulas = 0;
    std::string line, address, text;
    size_t pos = 0;
    while (pos < data.size()) {
        // Lines end in LF, CR LF, or a CR alone (older editors).
        size_t eol = data.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = data.size();
        line.assign(data, pos, eol - pos);
        pos = eol + (data.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
        progress.update(++number);
        if (blankOrComment(line)) continue;
        splitLine(line, address, text);
        const std::string where = name + ":" + std::to_string(number);
        short col, row;
        if (!parseCellAddress(engine, address, &col, &row)) {
            report.error(where, "'" + address + "' is not a cell address (A1 to IV8192)");
            continue;
        }
        if (text.size() > kTextMax) {
            report.error(where, address + ": the text is longer than " +
                                    std::to_string(kTextMax) + " characters");
            continue;
        }
        const bool formulaText = engine.sslib_is_formulastr(text.c_str()) != 0;
        if (formulaText && formulas >= kMaxFormulaCells) {
            formulaLimit(where, name, report);
            break;
        }
        std::memset(cell.get(), 0, sizeof *cell);
        std::memcpy(cell->text, text.data(), text.size());
        const short gc = short(col + 1), gr = short(row + 1);
        // The engine's own choice (mode -1) takes "$B$1*2" for a label; the
        // sheet's rule, which does not, says formula with mode 1.
        const bool stored = engine.sslib_put_data_into_SS(gc, gr, cell.get(), formulaText ? 1 : -1) >= 0;
        if (formulaText && (!stored || !engine.sslib_is_formula(gc, gr))) {
            // The engine keeps a leading number of a text it cannot compile;
            // a sheet typed by hand wants the mistake shown instead.
            engine.sslib_del_one_cell(col, row);
            // A formula that compiles and still found no room met the
            // formula table's limit.
            if (formulaCompiles(engine, col, row, text)) {
                formulaLimit(where, name, report);
                break;
            }
            report.error(where, address + ": not a valid formula: " +
                                    formulaProblem(engine, col, row, text) + ": " + text);
            continue;
        }
        if (!stored) {
            report.error(where, address + ": could not be stored: " + text);
            continue;
        }
        if (formulaText) ++formulas;
        ++result.stored;
    }
    if (report.errors() > 0) result.exitCode = kExitDataErr;
    return result;
}

void warnCircular(CQuire &engine, const std::string &name, Reporter &report) {
    if (!engine.Recalc || engine.Recalc->circular <= 0 ||
        engine.Recalc->circular >= engine.Recalc->CTblEntrys)
        return;
    const CalcEntry &e = engine.Recalc->CalcTable[engine.Recalc->circular];
    report.warning(name, "circular reference: the loop runs through " +
                             cellName(e.col & 0xFF, e.row & 0x1FFF));
}
