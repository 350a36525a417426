// plutovg's checked allocations (interface in allocation_hooks.h). Built into
// plutovg; a failure throws std::bad_alloc, which the caller of the load or
// render catches as any other allocation failure in the library.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "lunasvg_hooks/allocation_hooks.h"

extern "C" {

void dorpane_out_of_memory(void) { throw std::bad_alloc(); }

void* dorpane_checked_malloc(size_t size) {
  void* data = std::malloc(size);
  if (data == nullptr && size > 0) dorpane_out_of_memory();
  return data;
}

void* dorpane_checked_calloc(size_t count, size_t size) {
  void* data = std::calloc(count, size);
  if (data == nullptr && count > 0 && size > 0) dorpane_out_of_memory();
  return data;
}

void* dorpane_checked_realloc(void* data, size_t size) {
  void* moved = std::realloc(data, size);
  if (moved == nullptr && size > 0) dorpane_out_of_memory();
  return moved;
}

void* dorpane_array_grow(void* data, int* capacity, long long needed, size_t element_size) {
  long long grown = *capacity == 0 ? 8 : *capacity;
  while (grown < needed) grown *= 2;
  if (grown > INT_MAX) grown = needed;
  if (grown > INT_MAX || static_cast<unsigned long long>(grown) > SIZE_MAX / element_size) {
    dorpane_out_of_memory();
  }
  data = dorpane_checked_realloc(data, static_cast<size_t>(grown) * element_size);
  *capacity = static_cast<int>(grown);
  return data;
}

}  // extern "C"
