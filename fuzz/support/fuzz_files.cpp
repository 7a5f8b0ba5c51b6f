/*
 * Builds scratch paths from the target's name and the process id, moves the process into a folder
 * named that way, and turns fuzz input into worksheet-file bytes. The paths are absolute, so they
 * still lead to the same files after enterPrivateFolder has changed the current folder.
 */
#include "fuzz_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "sheetfile.h"

namespace fuzz {

namespace {

const char kMagic[] = "\x89QSF\r\n\x1A\n";

std::string headerBlock() {
    std::string h(kMagic, 8);
    h += std::string("\x01\x00", 2);
    h += char(QSF_HEADER_SIZE & 0xFF);
    h += char(QSF_HEADER_SIZE >> 8);
    return h + std::string(QSF_HEADER_SIZE, '\0');
}

}  // namespace

std::string scratch(const std::string &target, const std::string &name) {
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/fuzz_" + target + "_" + std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write scratch file", path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string &path) {
    std::string out;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

void enterPrivateFolder(const std::string &target) {
    // Static because the exit handler captures nothing and still needs the path; it is constructed
    // before the handler is registered, so it is destroyed only after the handler has run.
    static std::string dir;
    dir = scratch(target, "folder");
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
}

std::string worksheetBytes(const std::string &input) {
    // Four matching bytes are enough to take the input whole, so the rest of the magic gets fuzzed
    // too. An input shorter than four bytes compares unequal and goes behind the header block.
    return input.compare(0, 4, kMagic, 4) == 0 ? input : headerBlock() + input;
}

}  // namespace fuzz
