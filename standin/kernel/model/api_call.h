// The frame every api function of the stand-in runs in: the call recorder,
// injected faults, OCCT failures turned into kernel errors, then the kernel
// call frame. Internal to the kernel stand-in.
#pragma once

#include "kernel/frame.h"

// Raises the geometry module's library error for an OCCT failure; used by
// catch blocks in the operation sources.
[[noreturn]] void raise_library_error();
// Records the call and raises an injected fault for the function, if any.
void api_entry(const char* function);
// Only records the call (for kernel functions that are not api functions).
void note_call(const char* function);
// Takes the fault injected for the function, if any: true when there was
// one (for routines that never raise and answer a failure instead).
bool take_injected_fault(const char* function);

// Raises the base module's internal error for an exception that is not the
// kernel's own.
[[noreturn]] void raise_internal_error();

template <class F>
outcome api_call(const char* function, bb_type type, F&& body) {
  return kernel_frame(type, [&]() -> outcome {
    try {
      api_entry(function);
      if constexpr (std::is_same_v<decltype(body()), outcome>)
        return body();
      else {
        body();
        return outcome();
      }
    } catch (const acis_exception&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
      raise_internal_error();
    }
  });
}

// Shorthands for raising the stand-in's errors.
[[noreturn]] void raise_topology_error(int code);
[[noreturn]] void raise_api_error(int code);
[[noreturn]] void raise_geometry_error(int code);
