/* plutovg's allocations, checked: our lunasvg patches (0028-checked-allocations,
 * 0029-checked-font-allocations) call these where plutovg called malloc,
 * calloc and realloc. None returns NULL for a size above zero: a failure
 * throws std::bad_alloc through plutovg's frames (built with unwind tables),
 * so the load or render ends as an allocation failure in lunasvg's own code
 * does, instead of writing through a null pointer. Plain C, since plutovg is
 * C; answered by checked_allocation.cpp. */
#ifndef DORPANE_ALLOCATION_HOOKS_H
#define DORPANE_ALLOCATION_HOOKS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Throws std::bad_alloc; for a failure found by the caller. */
void dorpane_out_of_memory(void);

void* dorpane_checked_malloc(size_t size);
void* dorpane_checked_calloc(size_t count, size_t size);
void* dorpane_checked_realloc(void* data, size_t size);

/* Storage of an array grown to hold needed elements of element_size bytes:
 * the capacity doubles from 8 (or from *capacity), and stays an int, which
 * plutovg's arrays count in; a size past that fails as an allocation does. */
void* dorpane_array_grow(void* data, int* capacity, long long needed, size_t element_size);

#ifdef __cplusplus
}
#endif

#endif
