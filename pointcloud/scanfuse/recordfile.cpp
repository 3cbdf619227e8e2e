/*
 * Opens a scan for reading and hands it out as fixed-length records. open() comes first, then
 * startRecords() sets the start, record length and buffer size, then nextRecord() is called until
 * it gives null. seek() empties the buffer state, so a readAt() or seek() between two nextRecord()
 * calls loses the buffered records and moves the place they continue from.
 */
#include "pointcloud/scanfuse/recordfile.h"

#include <cstring>

#include "win/crtfile.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

bool RecordFile::open(const WCHAR* path) {
  close();
  int descriptor = -1;
  if (_wsopen_s(&descriptor, path, _O_RDONLY | _O_BINARY | _O_SEQUENTIAL, _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0) {
    return false;
  }
  descriptor_ = descriptor;
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A failed size query leaves -1 but does not fail the open.
  size_ = GetFileAttributesExW(path, GetFileExInfoStandard, &data)
              ? int64_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow)
              : -1;
  return true;
}

void RecordFile::close() {
  if (descriptor_ >= 0) _close(descriptor_);
  descriptor_ = -1;
  size_ = -1;
  buffer_.clear();
  buffer_.shrink_to_fit();
  used_ = position_ = 0;
}

int64_t RecordFile::read(void* data, size_t count) {
  if (descriptor_ < 0) return -1;
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    size_t chunk = count - done;
    // _read returns an int, so one request is capped at 1 GiB.
    if (chunk > 0x40000000) chunk = 0x40000000;
    int got = _read(descriptor_, out + done, static_cast<unsigned>(chunk));
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return int64_t(done);
}

bool RecordFile::seek(int64_t offset) {
  used_ = position_ = 0;
  // _lseek takes a 32-bit offset, so a start beyond INT32_MAX is refused instead of being cut.
  if (descriptor_ < 0 || offset < 0 || offset > INT32_MAX) return false;
  return _lseek(descriptor_, LONG(offset), SEEK_SET) == offset;
}

int64_t RecordFile::readAt(int64_t offset, void* data, size_t count) { return seek(offset) ? read(data, count) : -1; }

bool RecordFile::startRecords(int64_t offset, size_t length, size_t perRead) {
  if (length == 0 || !seek(offset)) return false;
  length_ = length;
  buffer_.resize(length * perRead);
  return true;
}

const uint8_t* RecordFile::nextRecord() {
  if (descriptor_ < 0 || length_ == 0) return nullptr;
  if (used_ - position_ < length_) {
    // Keep the start of a record cut by the last read, then fill the buffer.
    size_t rest = used_ - position_;
    std::memmove(buffer_.data(), buffer_.data() + position_, rest);
    used_ = rest;
    position_ = 0;
    int64_t got = read(buffer_.data() + used_, buffer_.size() - used_);
    if (got <= 0) return nullptr;
    used_ += size_t(got);
    // read() stops short only at the end of the file, so fewer than length_ bytes here are a
    // partial last record.
    if (used_ < length_) return nullptr;
  }
  const uint8_t* record = buffer_.data() + position_;
  position_ += length_;
  return record;
}

}  // namespace Orvane::PointCloudEngine
