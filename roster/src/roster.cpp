// A keyed list kept as a growable array of items in append order: indexed
// reads are constant time, removal shifts the items after it.
#include "roster.h"

#include <cstdlib>
#include <cstring>

struct roster_item {
    // Allocated and freed by the list; `data` belongs to the caller and is never freed here.
    char *key;
    void *data;
};

// The first `count` entries of `items` are in use, and `count` never exceeds `capacity`.
struct roster_list {
    roster_item *items;
    int32_t count;
    int32_t capacity;
};

extern "C" {

roster_list *list2_create(void) {
    // All zero bytes is a valid empty list; the first append allocates the array.
    return static_cast<roster_list *>(std::calloc(1, sizeof(roster_list)));
}

static bool ensureRoom(roster_list *list) {
    if (list->count < list->capacity) return true;
    // Capacity runs 8, 16, 32 and so on, so appends seldom reallocate.
    int32_t grown = list->capacity ? list->capacity * 2 : 8;
    // Held in a separate variable because a failed realloc leaves the old array allocated and
    // still in use.
    void *items = std::realloc(list->items, size_t(grown) * sizeof(roster_item));
    if (!items) return false;
    list->items = static_cast<roster_item *>(items);
    list->capacity = grown;
    return true;
}

int list2_append_to_end(roster_list *list, const char *key, void *data) {
    if (!list || !key || !ensureRoom(list)) return 0;
    size_t len = std::strlen(key) + 1;
    char *copy = static_cast<char *>(std::malloc(len));
    if (!copy) return 0;
    std::memcpy(copy, key, len);
    // The count rises only once the key copy exists, so a failed append leaves the items as they
    // were.
    list->items[list->count++] = roster_item{copy, data};
    return 1;
}

int list2_delete_item(roster_list *list, const char *key) {
    if (!list || !key) return 0;
    for (int32_t i = 0; i < list->count; ++i) {
        if (std::strcmp(list->items[i].key, key) != 0) continue;
        std::free(list->items[i].key);
        // Closes the gap and keeps the order: removing index 1 of 5 moves three items. Later items
        // each drop one index, which matters to a caller looping by index.
        std::memmove(&list->items[i], &list->items[i + 1],
                     size_t(list->count - i - 1) * sizeof(roster_item));
        --list->count;
        return 1;
    }
    return 0;
}

int32_t list2_length(roster_list *list) { return list ? list->count : 0; }

char *list2_get_item(roster_list *list, int32_t index, void *data) {
    // Out of range leaves `data` unwritten, so check the returned key first.
    if (!list || index < 0 || index >= list->count) return nullptr;
    if (data) std::memcpy(data, &list->items[index].data, sizeof(void *));
    // The list's own text, not a copy: valid until this item is removed or the list deleted.
    return list->items[index].key;
}

int list2_delete(roster_list *list) {
    if (!list) return 0;
    for (int32_t i = 0; i < list->count; ++i) std::free(list->items[i].key);
    std::free(list->items);
    std::free(list);
    return 1;
}

}  // extern "C"
