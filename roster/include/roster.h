/* roster: a keyed list that keeps its items in append order.
 *
 * Each item has a key text, which the list copies, and an opaque data
 * pointer. The engine uses one list as the registry of live engine objects. */
#ifndef ROSTER_H
#define ROSTER_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(ROSTER_BUILD)
#    define ROSTER_API __declspec(dllexport)
#  else
#    define ROSTER_API __declspec(dllimport)
#  endif
#else
#  define ROSTER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct roster_list roster_list;

/* A new empty list, or null when memory ran out. */
ROSTER_API roster_list *list2_create(void);

/* Appends an item at the end; the key text is copied. Returns 1, or 0 when
 * memory ran out (the list is unchanged). */
ROSTER_API int list2_append_to_end(roster_list *list, const char *key, void *data);

/* Removes the first item whose key equals `key`. Returns 1 when an item was
 * removed, else 0. */
ROSTER_API int list2_delete_item(roster_list *list, const char *key);

/* Number of items (0 for a null list). */
ROSTER_API int32_t list2_length(roster_list *list);

/* Key text of the item at a 0-based index, or null when there is none. When
 * `data` is not null it receives the item's data pointer (8 bytes). */
ROSTER_API char *list2_get_item(roster_list *list, int32_t index, void *data);

/* Releases the list and its items. Returns 1, or 0 for a null list. */
ROSTER_API int list2_delete(roster_list *list);

#ifdef __cplusplus
}
#endif

#endif
