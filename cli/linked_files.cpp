/*
 * Finds the linked files behind a sheet's ERR cells and reports those that cannot be read. The
 * scan goes through the used range, takes the names out of each failing formula, resolves them to
 * paths and probes each path once. It reads the flags the last calculation left, so the sheet has
 * to be recalculated first.
 */
#include "linked_files.h"

#include <cstdio>
#include <set>

#include "CQuire.h"
#include "cell_view.h"
#include "report.h"

namespace {

// The file names between "<<" and ">>" in a formula text.
std::set<std::string> linkedNames(const std::string &formula) {
    // A set, so <<a.qsf>>B7+<<a.qsf>>B8 yields a.qsf once. An opening mark without a closing one
    // ends the search.
    std::set<std::string> names;
    size_t pos = 0;
    while ((pos = formula.find("<<", pos)) != std::string::npos) {
        const size_t end = formula.find(">>", pos + 2);
        if (end == std::string::npos) break;
        names.insert(formula.substr(pos + 2, end - pos - 2));
        pos = end + 2;
    }
    return names;
}

// Why the linked file cannot be read, or empty when it can.
std::string linkProblem(const std::string &path) {
    // Opened only to tell a file that cannot be opened from one that is no worksheet; the engine
    // then reads cell A1 by path.
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return "no such file";
    std::fclose(f);
    double value;
    char text[512];
    // A file without a worksheet's header reads as ERR at every cell.
    if (gReadForeignFileCell(path.c_str(), 0, 0, &value, text) == TYPE_ERR)
        return "not a worksheet file";
    return "";
}

}  // namespace

bool warnUnreadableLinks(CQuire &engine, const std::string &name, Reporter &report, bool strict) {
    std::set<std::string> told;
    bool found = false;
    const RangeType u = engine.usedRange;
    for (int r = u.row1; r <= u.row2 && engine.sheet; ++r)
        for (int c = u.col1; c <= u.col2; ++c) {
            MemCell *cell = engine.ssGetCellAddr(c, r);
            // A negative formIndex means the cell has no formula, hence no link to look for.
            if (!cell || !(cell->Flag & CELL_ERR) || cell->formIndex < 0) continue;
            const CellView v = viewCell(engine, c, r, true);
            for (const std::string &link : linkedNames(v.formula)) {
                char path[1024];
                gLinkedFileName(engine.sslib_get_filename(), link.c_str(), path, sizeof path);
                // Paths are remembered before the probe, so a readable file is also opened only
                // once however many cells link to it.
                if (!told.insert(path).second) continue;
                const std::string why = linkProblem(path);
                if (why.empty()) continue;
                found = true;
                const std::string message = cellName(c, r) + " links to " + path +
                                            ", which cannot be read (" + why + "): it gives ERR";
                if (strict)
                    report.error(name, message);
                else
                    report.warning(name, message);
            }
        }
    return !(strict && found);
}
