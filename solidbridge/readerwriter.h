// ReaderWriter: the kernel's BinaryFile stream over the host's read, write,
// seek and tell callbacks, with optional byte reversal of numbers.
#pragma once

#include <cstddef>

#include "kernel/savestream.h"

class ReaderWriter : public BinaryFile {
 public:
  using ReadFunc = void (*)(void* buffer, int length);
  using WriteFunc = void (*)(const void* data, int length);
  using SeekFunc = long (*)(long position, int origin);
  using TellFunc = long (*)();

  // Any callback may be null: its operation then does nothing.
  ReaderWriter(ReadFunc read, WriteFunc write, SeekFunc seek, TellFunc tell, bool reverseBytes = false)
      : mRead(read), mWrite(write), mSeek(seek), mTell(tell), mReverseBytes(reverseBytes) {}
  ~ReaderWriter() override = default;

  // tell(); 0 without it.
  long get_position() override;
  // seek(position, 0); 0 without it.
  long set_position(long position) override;
  // Reads length bytes (reversed when swap and the flag are set and length
  // is at most 8). The host's read cannot tell the end of its data, so the
  // result is length; 0 without a read callback.
  size_t read(void* buffer, size_t length, bool swap) override;
  // Writes length bytes, reversed under the same rule as read.
  void write(const void* data, size_t length, bool swap) override;

 private:
  bool reverses(size_t length, bool swap) const { return swap && mReverseBytes && length <= 8; }

  ReadFunc mRead;
  WriteFunc mWrite;
  SeekFunc mSeek;
  TellFunc mTell;
  bool mReverseBytes;
};
