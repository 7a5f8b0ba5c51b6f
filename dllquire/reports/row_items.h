// The row item list: the texts collected from one sheet row while it is
// written, handed to the publishing rules and then cleared.
#ifndef QUIRE_ROW_ITEMS_H
#define QUIRE_ROW_ITEMS_H

#include <stddef.h>

// A row holds at most one item per sheet column; an item is a display text,
// so it is at most 1023 characters long. The whole list lives in one block
// taken when an export starts, so collecting never allocates.
class RowItems {
public:
    static constexpr int kMaxItems = 256;
    static constexpr size_t kMaxItemLength = 1023;

    // Takes the block; false (and reported) when memory ran out.
    bool reserve();
    void release();
    bool ready() const { return block_ != nullptr; }

    void add(const char *text);  // cut at kMaxItemLength; ignored when full
    void clear() { count_ = 0; used_ = 0; }

    int count() const { return count_; }
    const char *at(int i) const { return items_[i]; }
    const char *const *all() const { return items_; }
    bool emptyAt(int i) const { return items_[i][0] == '\0'; }

private:
    struct Block;
    Block *block_ = nullptr;
    const char **items_ = nullptr;
    char *text_ = nullptr;
    int count_ = 0;
    size_t used_ = 0;
};

#endif
