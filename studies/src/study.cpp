// A study's worksheet, its inputs and outputs, and one evaluation.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <utility>

#include "sheetfile.h"
#include "study_impl.h"

namespace studies {

namespace {

// A named range of one cell: its cell.
bool nameCell(const CQuire &engine, const std::string &name, short *col, short *row) {
    const char *record = wkslr(engine.fileContext, name.c_str());
    if (!record) return false;
    // The record keeps two-byte numbers low byte first. Building them from unsigned bytes works on
    // any machine order and keeps a byte above 127 from turning negative.
    auto at = [&](int offset) {
        const auto *b = reinterpret_cast<const unsigned char *>(record + offset);
        return short(uint16_t(b[0] | (b[1] << 8)));
    };
    const int o = WKS_NAME_COORDS_OFFSET;
    // The masks leave columns 0 to 255 and rows 0 to 8191, the same sheet limits parseAddress
    // accepts.
    const short c1 = at(o) & 0xFF, r1 = at(o + 2) & 0x1FFF;
    const short c2 = at(o + 4) & 0xFF, r2 = at(o + 6) & 0x1FFF;
    // A wider range is refused before col and row are written, so they change only on success.
    if (c1 != c2 || r1 != r2) return false;
    *col = c1;
    *row = r1;
    return true;
}

}  // namespace

Study::Impl::~Impl() {
    // Runs before the members are destroyed, so the engine still exists while its sheet is closed.
    if (engine && engine->sheet) engine->sslib_close();
}

void Study::Impl::forgetPlan() {
    const bool partial = plan.partial;
    // partial describes the cells in the engine, not the plan. If it were lost here, a later
    // whole-sheet evaluation with unchanged inputs would skip the recalculation those cells still
    // need.
    plan = Plan();
    plan.partial = partial;
}

Value Study::Impl::read(const CellRef &cell) const {
    Value v;
    const MemCell *m = engine->ssGetCellAddr(cell.col, cell.row);
    if (!m) return v;  // a cell that went: NA
    // The error flag is tested first and NA second, so a number is taken only from a cell with
    // neither flag.
    if (m->Flag & CELL_ERR) {
        v.kind = ValueKind::Err;
    } else if (m->Flag & CELL_NA) {
        v.kind = ValueKind::Na;
    } else if ((m->Flag & CELL_NUMBER) && !(m->Flag & CELL_TEXT)) {
        v.kind = ValueKind::Number;
        v.number = m->value;
    } else {
        v.kind = ValueKind::Err;  // a text where a number was wanted
    }
    return v;
}

// Accepts one or two letters and a row from 1, giving zero-based numbers: "$B$24" becomes column
// 1, row 23, and "IV1" column 255, while "IW1" counts to 257 and is refused. col and row are
// written only on success.
bool parseAddress(const std::string &text, short *col, short *row) {
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    int c = 0, letters = 0;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && letters < 3) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || letters > 2 || c > 256) return false;
    if (i < text.size() && text[i] == '$') ++i;
    long r = 0;
    size_t digits = 0;
    // Six digits at most keep r from overflowing. A seventh stays unread, so the end-of-text test
    // below refuses it.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6) {
        r = r * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || i != text.size() || r < 1 || r > 8192) return false;
    *col = short(c - 1);
    *row = short(r - 1);
    return true;
}

std::string addressText(short col, short row) {
    std::string s;
    // Column 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, hence "AA"; column 255 gives 8 and 21,
    // hence "IV".
    if (col >= 26) s += char('A' + col / 26 - 1);
    s += char('A' + col % 26);
    return s + std::to_string(row + 1);
}

std::string valueText(const Value &v) {
    if (v.kind == ValueKind::Err) return "ERR";
    if (v.kind == ValueKind::Na) return "NA";
    char buf[40];
    // Takes the first precision that reads back as the same double, so 0.1 prints as "0.1" and not
    // with 17 digits. Seventeen digits are enough for every finite double; a NaN never compares
    // equal and keeps the last text.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v.number);
        if (std::strtod(buf, nullptr) == v.number) break;
    }
    return buf;
}

Study::Study() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Study::~Study() = default;

Status Study::load(const std::string &path) {
    // Replacing Impl drops the earlier inputs, outputs and plan and closes the earlier sheet
    // before a new engine is made. Cells must therefore be added again after each load.
    impl_ = std::make_unique<Impl>();
    impl_->path = path;
    impl_->engine = std::make_unique<CQuire>();
    Status s = openStudySheet(*impl_->engine, path);
    if (!s.ok()) return s;
    // Calculated before any cell is added, because addInput and addOutput copy their base values
    // straight from the engine.
    impl_->engine->sslib_recalc(1);
    return Status();
}

const std::string &Study::path() const { return impl_->path; }
CQuire &Study::engine() { return *impl_->engine; }
const std::vector<CellRef> &Study::inputs() const { return impl_->inputs; }
const std::vector<CellRef> &Study::outputs() const { return impl_->outputs; }
// at() throws for an index out of range; a negative one turns into a huge size_t and throws too.
double Study::baseInput(int input) const { return impl_->base.at(size_t(input)); }
const std::vector<Value> &Study::baseOutputs() const { return impl_->baseOutputs; }

bool Study::resolve(const std::string &ref, CellRef *cell) const {
    if (!impl_->engine || !impl_->engine->sheet) return false;
    cell->label = ref;
    // An address wins over a range name, so a name spelled like "AB12" is taken as that cell.
    if (parseAddress(ref, &cell->col, &cell->row)) return true;
    return nameCell(*impl_->engine, ref, &cell->col, &cell->row);
}

Status Study::addInput(const std::string &ref, int *index) {
    CellRef cell;
    if (!resolve(ref, &cell))
        return Status::failure(64, "input '" + ref + "' is neither a cell address nor the range name of one cell");
    const MemCell *m = impl_->engine->ssGetCellAddr(cell.col, cell.row);
    // A formula cell is refused along with text and empty cells: an input must be a plain number
    // that evaluate can overwrite.
    if (!m || m->formIndex >= 0 || !(m->Flag & CELL_NUMBER) || (m->Flag & CELL_TEXT))
        return Status::failure(65, "input '" + ref + "' (" + addressText(cell.col, cell.row) +
                                       ") is not a cell holding a number");
    // The same cell under another spelling, such as "B24" and "$b$24", stays one input and returns
    // the first index. Callers must size their points by inputs().size(), not by the number of
    // calls.
    for (size_t i = 0; i < impl_->inputs.size(); ++i)
        if (impl_->inputs[i].col == cell.col && impl_->inputs[i].row == cell.row) {
            if (index) *index = int(i);
            return Status();
        }
    // inputs, base and current run in parallel by index, so they must grow together.
    impl_->inputs.push_back(cell);
    impl_->base.push_back(m->value);
    impl_->current.push_back(m->value);
    impl_->forgetPlan();  // another input: the plan is found again
    if (index) *index = int(impl_->inputs.size() - 1);
    return Status();
}

Status Study::addOutput(const std::string &ref, int *index) {
    CellRef cell;
    if (!resolve(ref, &cell))
        return Status::failure(64, "output '" + ref + "' is neither a cell address nor the range name of one cell");
    // Only an empty cell is refused; a text cell is accepted and reads as Err.
    if (!impl_->engine->ssGetCellAddr(cell.col, cell.row))
        return Status::failure(65, "output '" + ref + "' (" + addressText(cell.col, cell.row) +
                                       ") is an empty cell of the sheet");
    for (size_t i = 0; i < impl_->outputs.size(); ++i)
        if (impl_->outputs[i].col == cell.col && impl_->outputs[i].row == cell.row) {
            if (index) *index = int(i);
            return Status();
        }
    impl_->outputs.push_back(cell);
    // Read from the engine as it stands now, so it is the loaded sheet's value when outputs are
    // added before the first evaluate.
    impl_->baseOutputs.push_back(impl_->read(cell));
    impl_->forgetPlan();  // another output: what the outputs read is found again
    if (index) *index = int(impl_->outputs.size() - 1);
    return Status();
}

// values holds one number per input, in the order of inputs(). Only inputs that differ from
// current are put into the engine, then the plan recalculates what depends on them and the outputs
// are read back.
void Study::evaluate(const double *values, std::vector<Value> *out, Scope scope) {
    CQuire &e = *impl_->engine;
    std::vector<size_t> changed;
    for (size_t i = 0; i < impl_->inputs.size(); ++i) {
        // A NaN never equals itself, so it is put again at every call.
        if (values[i] == impl_->current[i] && !std::isnan(values[i])) continue;
        const CellRef &c = impl_->inputs[i];
        e.ssPutValue(c.col, c.row, values[i]);
        impl_->current[i] = values[i];
        changed.push_back(i);
    }
    // A whole-sheet evaluation after one of the outputs only has cells to
    // bring up to date even when no input changed.
    const bool stale = scope == Scope::WholeSheet && impl_->plan.partial;
    // With nothing changed and nothing left behind, the outputs are simply read again. When
    // runPlan declines, the changed cells are marked and the engine's own update recalculation
    // does the work.
    if ((!changed.empty() || stale) && !runPlan(*impl_, scope)) {
        for (size_t i : changed) e.ssCellToCalc(impl_->inputs[i].col, impl_->inputs[i].row);
        e.sslib_recalc(0);
    }
    out->resize(impl_->outputs.size());
    for (size_t o = 0; o < impl_->outputs.size(); ++o) (*out)[o] = impl_->read(impl_->outputs[o]);
}

// Walks back from each output through the formulas it reads until an input
// is met. References made at run time (@@, linked files) are not seen.
std::vector<std::string> Study::dependencyWarnings() const {
    std::vector<std::string> warnings;
    CQuire &e = *impl_->engine;
    std::set<std::pair<short, short>> inputs;
    for (const CellRef &c : impl_->inputs) inputs.insert({c.col, c.row});
    std::vector<std::pair<short, short>> cells;
    std::vector<RangeType> ranges;
    for (const CellRef &out : impl_->outputs) {
        // Each formula cell is queued once per output, so circular references cannot keep the walk
        // going.
        std::set<std::pair<short, short>> seen{{out.col, out.row}};
        std::deque<std::pair<short, short>> queue{{out.col, out.row}};
        bool found = inputs.count({out.col, out.row}) > 0;
        // Only formula cells are queued; a constant that is not an input ends its branch.
        auto visit = [&](short c, short r) {
            if (inputs.count({c, r})) found = true;
            const MemCell *m = e.ssGetCellAddr(c, r);
            if (m && m->formIndex >= 0 && seen.insert({c, r}).second) queue.push_back({c, r});
        };
        while (!found && !queue.empty()) {
            auto [c, r] = queue.front();
            queue.pop_front();
            referencesOf(e, c, r, &cells, &ranges);  // what it can read of them
            for (auto [cc, rr] : cells) visit(cc, rr);
            for (const RangeType &g : ranges)
                for (short cc = g.col1; cc <= g.col2 && !found; ++cc)
                    for (short rr = g.row1; rr <= g.row2 && !found; ++rr)
                        if (e.ssGetCellAddr(cc, rr)) visit(cc, rr);
        }
        if (!found)
            warnings.push_back("output '" + out.label + "' depends on none of the inputs");
    }
    return warnings;
}

bool parseShard(const std::string &text, Shard *shard) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size()) return false;
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    // Six digits at most keep stoi within int, and the digit test also refuses signs, spaces and a
    // second slash, as in "1/2/3".
    if (k.size() > 6 || n.size() > 6 || k.find_first_not_of("0123456789") != std::string::npos ||
        n.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int ki = std::stoi(k), ni = std::stoi(n);
    if (ni < 1 || ki < 1 || ki > ni) return false;
    shard->index = ki;
    shard->count = ni;
    return true;
}

void shardSlice(long total, const Shard &shard, long *first, long *last) {
    // Each slice ends where the next begins, so no point is lost or done twice: 10 points in 3
    // shards give [0,3), [3,6) and [6,10). With fewer points than shards some slices are empty.
    // The product is formed in long long because long may have only 32 bits.
    const long long t = total;
    *first = long(t * (shard.index - 1) / shard.count);
    *last = long(t * shard.index / shard.count);
}

}  // namespace studies
