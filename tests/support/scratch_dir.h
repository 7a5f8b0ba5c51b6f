// A directory of its own for a test's files, removed with everything in it
// when the test ends.
#ifndef QUIRE_SCRATCH_DIR_H
#define QUIRE_SCRATCH_DIR_H

#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    std::vector<std::string> names() const;  // the files in it, sorted

    static std::string read(const std::string &path);  // whole file; "" when missing
    static void write(const std::string &path, const std::string &bytes);

private:
    std::string dir_;
};

#endif
