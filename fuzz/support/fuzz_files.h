// Scratch files for the targets that go through files: each fuzzing process
// writes under names of its own, in memory where the system offers it.
#ifndef QUIRE_FUZZ_FILES_H
#define QUIRE_FUZZ_FILES_H

#include <string>

namespace fuzz {

// A path for `name` private to this process and target.
std::string scratch(const std::string &target, const std::string &name);

void writeFile(const std::string &path, const std::string &bytes);
std::string readFile(const std::string &path);  // empty when it cannot be read

// Makes a scratch folder of this process's own the current folder (removed
// at exit): the engine's WK1 conversions put temporary files of fixed names
// in the current folder, which processes fuzzing side by side would share.
void enterPrivateFolder(const std::string &target);

// Worksheet-file bytes from an input: one that starts with the file's magic
// is taken whole (its header block fuzzed too); any other is a list of
// records put behind a valid header block.
std::string worksheetBytes(const std::string &input);

}  // namespace fuzz

#endif
