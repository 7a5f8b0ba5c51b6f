// Helpers shared by the fuzz targets.
#ifndef QUIRE_FUZZ_SUPPORT_H
#define QUIRE_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

class CQuire;

namespace fuzz {

// Stops the process with a message on standard error; libFuzzer records the
// input as a crash. For properties the sanitizers cannot see.
[[noreturn]] void fail(const char *what, const std::string &detail = std::string());

// Keeps the engine's diagnostics (bad bytecode, out of memory, beeps) off
// standard error, so that a run prints only what the fuzzer says.
void silenceEngine();

// Bytecode from the fuzzer's bytes: a 16-bit length prefix that the data
// cannot make lie, then the bytes (cut to what the prefix can count).
std::string framedCode(const uint8_t *data, size_t size);

// The bytes as hexadecimal, for messages.
std::string hex(const std::string &bytes);

}  // namespace fuzz

#endif
