// The header of a host array (OvArray: data pointer, physical, logical and
// grow length) as the managed side lays it over a pinned managed array for
// one call. The host reads it as its own array; it is const, so the host never
// frees or grows managed memory.
#pragma once

#include <cstdint>

#include "host/ovarray.h"

struct HostArray {
  void* data;
  int32_t physicalLength;
  int32_t logicalLength;
  int32_t growLength;
};

template <class T>
const OvArray<T>& asHostArray(const HostArray* header) {
  static_assert(sizeof(OvArray<T>) == sizeof(HostArray), "a host array and its header differ in size");
  return *reinterpret_cast<const OvArray<T>*>(header);
}
