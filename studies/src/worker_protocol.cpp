/*
 * Turns tasks, greetings and point records into flat bytes and back. A task is pulled through a
 * callback that delivers exact byte counts, while greetings and records are taken from the front
 * of a buffer that may still be filling, so an incomplete one stays there until more bytes arrive.
 * Nothing in the bytes names a field: each writer and its reader must keep the same order and
 * widths. Lengths and counts that arrive are checked against limits before they are used.
 */
#include "worker_protocol.h"

#include <algorithm>

namespace studies {
namespace protocol {

namespace {

// Copied as raw memory, so both ends must share this layout: 8 + 4 + 4 = 16 bytes.
struct RecordHead {
    int64_t index;
    int32_t status;
    int32_t messageLength;
};

// Texts in a task are bounded, so that bytes that are not a task cannot
// ask for gigabytes.
constexpr uint32_t kMaxText = 1u << 24, kMaxCells = 1u << 16, kMaxSettings = 1u << 20;

// Holds only a reference to the callback, which must outlive the Reader. After a false the
// position in the stream is lost, so the caller has to give up.
struct Reader {
    const std::function<bool(char *, size_t)> &read;
    template <class T> bool get(T *v) { return read(reinterpret_cast<char *>(v), sizeof *v); }
    // Grown as the bytes arrive, so that a length the bytes do not back
    // costs no memory.
    bool text(std::string *s) {
        uint32_t n = 0;
        if (!get(&n) || n > kMaxText) return false;
        s->clear();
        char piece[4096];
        while (s->size() < n) {
            // A text of 5000 bytes arrives as pieces of 4096 and 904.
            const size_t k = std::min(sizeof piece, size_t(n) - s->size());
            if (!read(piece, k)) return false;
            s->append(piece, k);
        }
        return true;
    }
    bool cells(std::vector<std::pair<short, short>> *list) {
        uint32_t n = 0;
        if (!get(&n) || n > kMaxCells) return false;
        list->clear();
        for (uint32_t i = 0; i < n; ++i) {
            short col, row;
            if (!get(&col) || !get(&row)) return false;
            list->push_back({col, row});
        }
        return true;
    }
};

// Count first, then two bytes each for column and row, as Reader::cells expects.
void putCells(Writer &w, const std::vector<std::pair<short, short>> &cells) {
    w.put(uint32_t(cells.size()));
    for (const auto &[col, row] : cells) {
        w.put(col);
        w.put(row);
    }
}

}  // namespace

std::string encodeTask(const Task &task) {
    Writer w;
    w.bytes.assign(kTaskMagic, sizeof kTaskMagic);
    w.text(task.sheet);
    putCells(w, task.inputs);
    putCells(w, task.outputs);
    w.text(task.hook.name);
    w.put(uint32_t(task.hook.settings.size()));
    for (const auto &[key, value] : task.hook.settings) {
        w.text(key);
        w.text(value);
    }
    return w.bytes;
}

bool readTask(const std::function<bool(char *, size_t)> &read, Task *task) {
    char magic[sizeof kTaskMagic];
    // Checked before any length is read, so foreign bytes are turned away at once.
    if (!read(magic, sizeof magic) || std::memcmp(magic, kTaskMagic, sizeof magic) != 0) return false;
    Reader r{read};
    uint32_t settings = 0;
    // The || chain runs left to right, which is the order encodeTask writes, and stops at the
    // first failure. The task may then be partly filled.
    if (!r.text(&task->sheet) || !r.cells(&task->inputs) || !r.cells(&task->outputs) ||
        !r.text(&task->hook.name) || !r.get(&settings) || settings > kMaxSettings)
        return false;
    task->hook.settings.clear();
    for (uint32_t i = 0; i < settings; ++i) {
        std::string key, value;
        if (!r.text(&key) || !r.text(&value)) return false;
        task->hook.settings.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

bool readTask(const std::string &bytes, Task *task) {
    size_t at = 0;
    const bool read = readTask(
        [&](char *p, size_t n) {
            // at never passes the size, so the subtraction cannot wrap around.
            if (bytes.size() - at < n) return false;
            std::memcpy(p, bytes.data() + at, n);
            at += n;
            return true;
        },
        task);
    return read && at == bytes.size();
}

std::string encodeHello(const Hello &hello) {
    Writer w;
    w.bytes.assign(kHelloMagic, sizeof kHelloMagic);
    w.put(hello.processId);
    w.put(int32_t(hello.status.code));
    w.text(hello.status.message);
    return w.bytes;
}

int takeHello(std::string &bytes, Hello *hello) {
    // 8 + 8 + 4 + 4 = 24 bytes: the process id is at 8, the code at 16, the text length at 20 and
    // the text from 24.
    const size_t fixed = sizeof kHelloMagic + 8 + 4 + 4;
    // Compares only the bytes that have arrived, so a wrong start is refused early and an empty
    // buffer just waits.
    if (std::memcmp(bytes.data(), kHelloMagic, std::min(bytes.size(), sizeof kHelloMagic)) != 0) return -1;
    if (bytes.size() < fixed) return 0;
    int32_t code = 0;
    uint32_t length = 0;
    std::memcpy(&hello->processId, bytes.data() + 8, 8);
    std::memcpy(&code, bytes.data() + 16, 4);
    std::memcpy(&length, bytes.data() + 20, 4);
    // Refused here, or the caller would go on waiting for a text that never comes.
    if (length > kMaxText) return -1;
    if (bytes.size() < fixed + length) return 0;
    hello->status = Status{code, bytes.substr(fixed, length)};
    // Bytes behind the greeting stay, as they may already be records.
    bytes.erase(0, fixed + length);
    return 1;
}

void appendRecord(std::string &buffer, long index, const Status &status, const std::vector<Value> &out) {
    const RecordHead head{index, status.code, int32_t(status.message.size())};
    buffer.append(reinterpret_cast<const char *>(&head), sizeof head);
    // Err and NA also carry a number, so each output takes 9 bytes and takeRecords can tell the
    // size from the output count alone.
    for (const Value &v : out) {
        const char kind = char(v.kind);
        buffer.append(&kind, 1);
        buffer.append(reinterpret_cast<const char *>(&v.number), sizeof(double));
    }
    buffer.append(status.message);
}

long takeRecords(std::string &bytes, size_t outputs,
                 const std::function<void(long index, const std::vector<Value> &values)> &point,
                 const std::function<void(const Status &)> &failed) {
    // outputs must be the sender's count. For 2 outputs this is 16 + 18 = 34 bytes, so a record
    // with a 5-byte message takes 39.
    const size_t fixed = sizeof(RecordHead) + outputs * (1 + sizeof(double));
    size_t at = 0;
    long taken = 0;
    // Reused for each record, so point must copy what it wants to keep.
    std::vector<Value> values(outputs);
    while (bytes.size() - at >= fixed) {
        RecordHead head;
        std::memcpy(&head, bytes.data() + at, sizeof head);
        if (head.messageLength < 0 || uint32_t(head.messageLength) > kMaxText) {
            failed(Status::failure(74, "a worker sent a damaged record"));
            // A damaged record hides where the next one starts, so the rest is dropped; points
            // already handed over still count.
            bytes.clear();
            return taken;
        }
        if (bytes.size() - at < fixed + size_t(head.messageLength)) break;
        const char *p = bytes.data() + at + sizeof head;
        for (size_t k = 0; k < outputs; ++k, p += 1 + sizeof(double)) {
            const unsigned char kind = static_cast<unsigned char>(p[0]);
            // Checked before the cast, so a stray byte never becomes a ValueKind.
            if (kind > static_cast<unsigned char>(ValueKind::Na)) {
                failed(Status::failure(74, "a worker sent a damaged record"));
                bytes.clear();
                return taken;
            }
            values[k].kind = ValueKind(kind);
            std::memcpy(&values[k].number, p + 1, sizeof(double));
        }
        // p has moved past the outputs and now stands at the message.
        if (head.status == 0)
            point(long(head.index), values);
        else
            failed(Status::failure(head.status, std::string(p, size_t(head.messageLength))));
        at += fixed + size_t(head.messageLength);
        ++taken;
    }
    // Erased once at the end, so the callbacks must leave bytes alone while the loop runs.
    bytes.erase(0, at);
    return taken;
}

}  // namespace protocol
}  // namespace studies
