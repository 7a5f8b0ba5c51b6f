/*
 * Makes a fresh directory under the test temporary folder and removes it at the end. Names come
 * from process id and counter, so objects alive together in one process do not collide.
 */
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    dir_ = ::testing::TempDir() + "quire_scratch_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++);
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    // The error_code form does not throw on a file system error, which in a destructor would end
    // the program.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::vector<std::string> ScratchDir::names() const {
    std::vector<std::string> out;
    for (const auto &entry : fs::directory_iterator(dir_))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ScratchDir::read(const std::string &path) {
    // Binary mode keeps line ends and zero bytes as stored.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchDir::write(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
