/*
 * Feeds the engine's error hooks into recorder objects and assembles formula bytecode for tests.
 * Each recorder passes itself as the user pointer of a callback, which appends to or counts in
 * that object until its destructor clears the hook. The Bytecode methods append opcodes and
 * operands to one string and return the object for chaining; code() then frames a copy of it.
 */
#include "quire_test.h"

#include <algorithm>
#include <cstring>

#include "engine/diagnostics.h"
#include "sheetfile.h"

namespace {

void recordMemErr(const char *name, void *user) {
    static_cast<MemErrRecorder *>(user)->names.emplace_back(name);
}

void countMessage(const char *, void *user) { ++static_cast<MemErrRecorder *>(user)->messages; }

void recordError(const char *text, void *user) {
    static_cast<ErrorRecorder *>(user)->messages.emplace_back(text);
}

}  // namespace

MemErrRecorder::MemErrRecorder() {
    quireSetMemErrObserver(recordMemErr, this);
    wkswin_set_sink(countMessage, this);
}

// The hooks hold a plain pointer to this object, so they must be cleared before it goes; an
// earlier recorder is not put back.
MemErrRecorder::~MemErrRecorder() {
    quireSetMemErrObserver(nullptr, nullptr);
    wkswin_set_sink(nullptr, nullptr);
}

bool MemErrRecorder::saw(const std::string &name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

ErrorRecorder::ErrorRecorder() { quireSetErrorObserver(recordError, this); }
ErrorRecorder::~ErrorRecorder() { quireSetErrorObserver(nullptr, nullptr); }

Bytecode &Bytecode::byte(unsigned char b) {
    bytes_.push_back(char(b));
    return *this;
}

// Low byte first on any host: 0x1234 is stored as 34 12.
static void put16(std::string &s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}

Bytecode &Bytecode::number(double v) {
    byte(0x00);
    char raw[8];
    std::memcpy(raw, &v, 8);
    bytes_.append(raw, 8);
    return *this;
}

Bytecode &Bytecode::integer(int16_t v) {
    byte(0x05);
    put16(bytes_, uint16_t(v));
    return *this;
}

Bytecode &Bytecode::string(const std::string &text) {
    byte(0x06);
    bytes_.append(text);
    bytes_.push_back('\0');
    return *this;
}

Bytecode &Bytecode::cell(int col, int row, bool relCol, bool relRow, int baseCol, int baseRow) {
    // Bit 15 marks a relative part and the low 14 bits hold the offset in two's complement. Column
    // 2 seen from column 3 is -1, stored as 0xBFFF; row 5 seen from row 3 is 0x8002.
    uint16_t c = relCol ? uint16_t(0x8000 | ((col - baseCol) & 0x3FFF)) : uint16_t(col);
    uint16_t r = relRow ? uint16_t(0x8000 | ((row - baseRow) & 0x3FFF)) : uint16_t(row);
    return rawCell(c, r);
}

Bytecode &Bytecode::rawCell(uint16_t colWord, uint16_t rowWord) {
    byte(0x01);
    put16(bytes_, colWord);
    put16(bytes_, rowWord);
    return *this;
}

Bytecode &Bytecode::range(int col1, int row1, int col2, int row2) {
    byte(0x02);
    put16(bytes_, uint16_t(col1));
    put16(bytes_, uint16_t(row1));
    put16(bytes_, uint16_t(col2));
    put16(bytes_, uint16_t(row2));
    return *this;
}

Bytecode &Bytecode::op(unsigned char opcode) { return byte(opcode); }
Bytecode &Bytecode::fn(unsigned char opcode) { return byte(opcode); }
Bytecode &Bytecode::fn(unsigned char opcode, int8_t count) {
    byte(opcode);
    return byte(uint8_t(count));
}

// The length counts the end opcode but not itself: integer(5) gives 04 00 05 05 00 03. bytes_
// stays unchanged, so more can be appended afterwards.
std::string Bytecode::code() const {
    std::string program = bytes_;
    program.push_back(char(0x03));
    std::string out;
    put16(out, uint16_t(program.size()));
    return out + program;
}
