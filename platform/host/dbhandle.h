// OvDbHandle: the 64-bit handle that names an object within its database for
// the life of the drawing. Its text form is upper-case hexadecimal without
// leading zeros ("0" for the null handle).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

class OvDbHandle {
 public:
  OvDbHandle() = default;
  OvDbHandle(uint64_t value) : mValue(value) {}  // NOLINT: converts like the host's class
  OvDbHandle(uint32_t low, uint32_t high) : mValue((static_cast<uint64_t>(high) << 32) | low) {}
  // Parses hexadecimal text (either case, at most 16 digits); anything else
  // gives the null handle.
  explicit OvDbHandle(const WCHAR* hex);

  bool isNull() const { return mValue == 0; }
  void setNull() { mValue = 0; }
  uint64_t value() const { return mValue; }
  uint32_t low() const { return static_cast<uint32_t>(mValue); }
  uint32_t high() const { return static_cast<uint32_t>(mValue >> 32); }

  OvDbHandle& operator++() {
    ++mValue;
    return *this;
  }
  OvDbHandle operator++(int) { return OvDbHandle(mValue++); }

  // The text form into buffer (at most 17 units with the terminator); false,
  // buffer untouched, when it does not fit or buffer is null.
  bool getIntoAsciiBuffer(WCHAR* buffer, size_t size) const;

  bool operator==(const OvDbHandle& other) const { return mValue == other.mValue; }
  bool operator!=(const OvDbHandle& other) const { return mValue != other.mValue; }
  bool operator<(const OvDbHandle& other) const { return mValue < other.mValue; }
  bool operator>(const OvDbHandle& other) const { return mValue > other.mValue; }

 private:
  uint64_t mValue = 0;
};
