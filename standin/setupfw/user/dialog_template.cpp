#include "standin/setupfw/user/dialog_template.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace standin::setupfw::user {
namespace {

class TemplateReader {
 public:
  TemplateReader(const unsigned char* data, size_t size) : data_(data), size_(data ? size : 0) {}
  bool u32(uint32_t& v) {
    if (size_ - pos_ < 4) return false;
    std::memcpy(&v, data_ + pos_, 4);
    pos_ += 4;
    return true;
  }
  // x, y, width and height; false when one lies outside the 16-bit range of
  // dialog coordinates, so that edges and a control's place on the screen
  // (its dialog's place plus its own) are always computed exactly.
  bool rect(RECT& r) {
    int32_t v[4];
    for (int32_t& x : v) {
      uint32_t bits = 0;
      if (!u32(bits)) return false;
      x = static_cast<int32_t>(bits);
      if (x < std::numeric_limits<int16_t>::min() || x > std::numeric_limits<int16_t>::max()) return false;
    }
    r = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    return true;
  }
  bool text(std::u16string& out) {
    uint32_t length = 0;
    if (!u32(length) || length > (size_ - pos_) / 2) return false;
    out.resize(length);
    std::memcpy(out.data(), data_ + pos_, length * 2);
    pos_ = std::min(size_, (pos_ + length * 2 + 3) & ~size_t{3});
    return true;
  }
  bool magic() {
    if (size_ < 8 || std::memcmp(data_, "OVDLG001", 8) != 0) return false;
    pos_ = 8;
    return true;
  }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<DialogTemplate> readDialogTemplate(const unsigned char* data, size_t size) {
  TemplateReader in(data, size);
  DialogTemplate t;
  uint32_t count = 0;
  if (!in.magic() || !in.u32(t.style) || !in.rect(t.rect) || !in.text(t.caption) || !in.u32(count))
    return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    ControlTemplate c;
    if (!in.u32(c.id) || !in.u32(c.style) || !in.rect(c.rect) || !in.text(c.className) || !in.text(c.text))
      return std::nullopt;
    t.controls.push_back(std::move(c));
  }
  return t;
}

}  // namespace standin::setupfw::user
