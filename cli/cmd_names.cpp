// quire names: the range names of a worksheet file, listed, defined or
// deleted.
#include <cstdint>
#include <cstring>
#include <string>

#include "CQuire.h"
#include "cell_view.h"
#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "sheetfile.h"
#include "worksheet_io.h"

namespace {

// Reads a worksheet's range names and either lists them or changes them and saves the file in
// place. The file kind is checked first, then the workbook is opened into an engine whose
// fileContext holds the name records that the steps share. Changes are made in memory, and the
// write comes last, so a refused definition or deletion leaves the file as it was.
struct NamesOptions {
    std::string path;
    // Either empty or holding two entries, the name and the range; expected(2) at registration is
    // what makes reading element 1 sound.
    std::vector<std::string> define;  // NAME RANGE
    std::string remove;
};

// Joins two bytes, low byte first, whatever the host's byte order: 05 01 gives 5 + 256 = 261.
// Reading through unsigned char keeps a byte of 0x80 or more from being sign-extended and spoiling
// the upper half.
short coordAt(const char *record, int offset) {
    const auto *b = reinterpret_cast<const unsigned char *>(record + offset);
    return short(uint16_t(b[0] | (b[1] << 8)));
}

void listNames(CQuire &engine, std::FILE *out) {
    const int n = wkslr_count(engine.fileContext);
    for (int i = 0; i < n; ++i) {
        const char *record = wkslr_at(engine.fileContext, i);
        if (!record) continue;
        const int o = WKS_NAME_COORDS_OFFSET;
        // The name occupies the bytes before the coordinates. The length is capped there because a
        // name filling the field need not have a terminator.
        std::string name(record, strnlen(record, o));
        // Four 16-bit values follow the name: column and row of one corner, then of the other. The
        // masks keep 8 bits of a column and 13 of a row, so a stored row of 0x2005 is used as 5.
        std::fprintf(out, "%s\t%s..%s\n", name.c_str(),
                     cellName(coordAt(record, o) & 0xFF, coordAt(record, o + 2) & 0x1FFF).c_str(),
                     cellName(coordAt(record, o + 4) & 0xFF, coordAt(record, o + 6) & 0x1FFF).c_str());
    }
}

int runNames(const NamesOptions &o, const Io &io) {
    Reporter report(io.err, "names");
    const FileKind kind = fileKind(o.path);
    if (kind != FileKind::Qsf && kind != FileKind::Wk1 && kind != FileKind::TextSheet) {
        report.error(o.path, "range names live in .qsf, .wk1 and .qst files");
        return kExitUsage;
    }
    Workbook book;
    CQuire &engine = *book.engine;
    int rc = openWorksheet(engine, o.path, "\t", report);
    if (rc != kExitOk) return rc;
    // Listing returns before the write at the end, so it does not touch the file.
    if (o.define.empty() && o.remove.empty()) {
        listNames(engine, io.out);
        return finishOutput(io, "names", kExitOk);
    }
    if (!o.define.empty()) {
        short c1, r1, c2, r2;
        if (!parseRangeText(engine, o.define[1], &c1, &r1, &c2, &r2)) {
            report.error("", "'" + o.define[1] + "' is not a range (A1..C5 or A1)");
            return kExitUsage;
        }
        if (wkslr_define(engine.fileContext, o.define[0].c_str(), c1, r1, c2, r2) != 0) {
            report.error("", "'" + o.define[0] +
                                 "' is not a usable name (a letter, then letters, digits or _; "
                                 "at most 15; not a cell address)");
            return kExitUsage;
        }
    }
    // Deletion comes after definition, so giving both options the same name defines it and then
    // removes it again.
    if (!o.remove.empty() && wkslr_delete(engine.fileContext, o.remove.c_str()) != 0) {
        report.error(o.path, "has no range named '" + o.remove + "'");
        return kExitDataErr;
    }
    return writeWorksheet(engine, o.path, "\t", report);
}

}  // namespace

void addNamesCommand(CLI::App &app, const Io &io, int &rc) {
    auto o = std::make_shared<NamesOptions>();
    CLI::App *cmd = app.add_subcommand("names", "list, define or delete the range names of a file");
    cmd->footer(
        "Without options, lists the names of FILE, NAME<TAB>RANGE a line.\n"
        "--define and --delete change the names and save FILE in place.\n"
        "Example: quire names plant.qsf --define CASHFLOW B52..W80");
    cmd->add_option("FILE", o->path, "the worksheet (.qsf, .wk1 or .qst)")->required();
    cmd->add_option("--define", o->define, "define NAME as RANGE")->expected(2)->type_name("NAME RANGE");
    cmd->add_option("--delete", o->remove, "delete the name NAME")->type_name("NAME");
    cmd->callback([o, io, &rc] { rc = runNames(*o, io); });
}
