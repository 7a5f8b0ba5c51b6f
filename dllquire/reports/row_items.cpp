// Storage of the row item list.
#include "row_items.h"

#include <cstring>

#include "engine/alloc.h"

// The extra pointer slot holds the closing null. The text area fits kMaxItems items of full
// length, so add needs no check on used_.
struct RowItems::Block {
    const char *items[kMaxItems + 1];
    char text[kMaxItems * (kMaxItemLength + 1)];
};

bool RowItems::reserve() {
    block_ = static_cast<Block *>(quireAlloc(sizeof(Block)));
    if (!block_) return false;
    items_ = block_->items;
    text_ = block_->text;
    clear();
    return true;
}

void RowItems::release() {
    quireFree(block_);
    block_ = nullptr;
    items_ = nullptr;
    text_ = nullptr;
    clear();
}

void RowItems::add(const char *text) {
    // Stopping at kMaxItems keeps the null written below inside the array.
    if (!block_ || count_ == kMaxItems) return;
    size_t len = strnlen(text, kMaxItemLength);
    char *slot = text_ + used_;
    std::memcpy(slot, text, len);
    slot[len] = '\0';
    used_ += len + 1;
    items_[count_++] = slot;
    items_[count_] = nullptr;
}
