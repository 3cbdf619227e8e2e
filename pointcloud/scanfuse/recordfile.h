// A scan file read through the C runtime's descriptors, as fixed-length
// records through a buffer. A trailing partial record is never delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/types.h"

namespace Orvane::PointCloudEngine {

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { close(); }

  // Binary, sequential, others may not write.
  bool open(const WCHAR* path);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

  // Size of the file in bytes when it was opened, -1 when unknown.
  int64_t size() const { return size_; }
  // Moves to `offset` and reads up to `count` bytes; the number read, -1 on failure.
  int64_t readAt(int64_t offset, void* data, size_t count);
  bool seek(int64_t offset);
  // Reads up to `count` bytes at the current position.
  int64_t read(void* data, size_t count);

  // Records of `length` bytes from `offset` on, at most `perRead` per read.
  bool startRecords(int64_t offset, size_t length, size_t perRead);
  // The next whole record, or null at the end of the file or on a failed read.
  const uint8_t* nextRecord();

 private:
  int descriptor_ = -1;
  int64_t size_ = -1;
  std::vector<uint8_t> buffer_;
  size_t length_ = 0;
  size_t used_ = 0;      // bytes in buffer_
  size_t position_ = 0;  // next record in buffer_
};

}  // namespace Orvane::PointCloudEngine
