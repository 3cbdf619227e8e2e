/*
 * Runs the kernel's restore over one input, as text through a FILE, or as binary through a FILE
 * and then again from the start through a BinaryFile. Both paths share a loop: restore a list,
 * delete its entities, and go on to the next until a restore fails or the bound is reached. The
 * delta states are deleted once, after the last path has ended.
 */
#include "fuzz/kernel_restore.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/api.h"
#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/savestream.h"

namespace fuzz {
namespace {

// A BinaryFile over the input bytes.
class MemoryBinaryFile : public BinaryFile {
 public:
  MemoryBinaryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  long get_position() override { return static_cast<long>(at_); }
  long set_position(long position) override {
    // A position equal to size_ is accepted, a larger one is not. This keeps at_ within size_, so
    // the subtraction in read cannot wrap.
    if (position < 0 || static_cast<size_t>(position) > size_) return -1;
    at_ = static_cast<size_t>(position);
    return position;
  }
  size_t read(void* buffer, size_t length, bool) override {
    // With 10 bytes and at_ at 8, a request for 4 copies 2 and returns 2; the next returns 0.
    size_t n = length < size_ - at_ ? length : size_ - at_;
    if (n > 0) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return n;
  }
  void write(const void*, size_t, bool) override {}

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int kMaxLists = 8;

void deleteAll(ENTITY_LIST& list) {
  for (int i = 0; i < list.count(); ++i)
    if (list[i] != nullptr) api_del_entity(list[i]);
}

void restoreFromFile(const uint8_t* data, size_t size, bool text) {
  if (size == 0) return;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (file == nullptr) return;
  for (int lists = 0; lists < kMaxLists; ++lists) {
    ENTITY_LIST restored;
    outcome result = api_restore_entity_list(file, text, restored);
    // Comes before the result is tested, so entities listed by a failed restore are deleted too.
    deleteAll(restored);
    if (!result.ok()) break;
  }
  std::fclose(file);
}

void restoreFromStream(const uint8_t* data, size_t size) {
  MemoryBinaryFile stream(data, size);
  for (int lists = 0; lists < kMaxLists; ++lists) {
    ENTITY_LIST restored;
    outcome result = api_restore_entity_list_file(&stream, restored);
    deleteAll(restored);
    if (!result.ok()) break;
  }
}

}  // namespace

void restoreAll(const uint8_t* data, size_t size, RestoreForm form) {
  if (form == RestoreForm::Text) {
    restoreFromFile(data, size, true);
  } else {
    restoreFromFile(data, size, false);
    restoreFromStream(data, size);
  }
  delete_all_delta_states(get_default_stream(true), 0);
}

}  // namespace fuzz
