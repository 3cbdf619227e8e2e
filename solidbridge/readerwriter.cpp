// The kernel's stream over the host's callbacks.
#include "solidbridge/readerwriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {
// The callbacks take an int length: longer transfers go in pieces.
constexpr size_t kPiece = INT_MAX;
}  // namespace

long ReaderWriter::get_position() { return mTell ? mTell() : 0; }

long ReaderWriter::set_position(long position) { return mSeek ? mSeek(position, 0) : 0; }

size_t ReaderWriter::read(void* buffer, size_t length, bool swap) {
  if (!mRead) return 0;
  // A reversed value must arrive whole before its bytes can be turned round, so it goes through
  // scratch. reverses() admits at most 8 bytes, which is the size of scratch. The four bytes 01 02
  // 03 04 reach the caller as 04 03 02 01.
  if (reverses(length, swap)) {
    unsigned char scratch[8];
    mRead(scratch, static_cast<int>(length));
    std::reverse_copy(scratch, scratch + length, static_cast<unsigned char*>(buffer));
    return length;
  }
  auto* at = static_cast<char*>(buffer);
  for (size_t done = 0; done < length;) {
    // The cap keeps the cast to int from overflowing. A length of 3000000000 goes as 2147483647
    // bytes and then 852516353.
    size_t piece = std::min(length - done, kPiece);
    mRead(at + done, static_cast<int>(piece));
    done += piece;
  }
  return length;
}

void ReaderWriter::write(const void* data, size_t length, bool swap) {
  if (!mWrite || length == 0) return;
  if (reverses(length, swap)) {
    unsigned char scratch[8];
    // The caller's data is const, so the reversal is made in a copy.
    std::reverse_copy(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length,
                      scratch);
    mWrite(scratch, static_cast<int>(length));
    return;
  }
  const auto* at = static_cast<const char*>(data);
  for (size_t done = 0; done < length;) {
    size_t piece = std::min(length - done, kPiece);
    mWrite(at + done, static_cast<int>(piece));
    done += piece;
  }
}
