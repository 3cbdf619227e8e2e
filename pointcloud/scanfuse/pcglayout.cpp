/*
 * Builds the header in memory by appending field after field to a byte vector, without padding
 * between them. The order of the calls is therefore the file layout itself. The length depends
 * only on the table sizes, so a header encoded with blank tables can later be overwritten in place
 * by the complete one.
 */
#include "pointcloud/scanfuse/pcglayout.h"

#include <cstring>

#include "pointcloud/scanfuse/reader.h"

namespace Orvane::PointCloudEngine {
namespace {

// Values are copied in the machine's own byte order, so the little-endian layout holds on
// little-endian machines. The argument's type sets the field's width.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  template <class T>
  void put(const T& value) {
    size_t at = out_.size();
    out_.resize(at + sizeof(T));
    std::memcpy(out_.data() + at, &value, sizeof(T));
  }
  template <class T>
  void putAll(const std::vector<T>& values) {
    size_t at = out_.size();
    out_.resize(at + values.size() * sizeof(T));
    // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
    // bytes.
    if (!values.empty()) std::memcpy(out_.data() + at, values.data(), values.size() * sizeof(T));
  }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace

uint32_t pcgAttributeMask(uint32_t attributes) {
  uint32_t mask = attributes & (kAttributeColour | kAttributeIntensity | kAttributeNormal);
  // Custom moves from bit 8 to 0x10 while the lower three bits stay: 15 becomes 7 | 0x10 = 0x17.
  if (attributes & kAttributeCustom) mask |= kPcgCustom;
  return mask;
}

std::vector<uint8_t> encodePcgHeader(const PcgHeader& header) {
  std::vector<uint8_t> bytes;
  bytes.reserve(pcgHeaderSize(header.counts.size()));
  ByteWriter out(bytes);
  for (char c : {'P', 'C', 'G'}) out.put(c);
  out.put(kPcgVersion);
  out.put(int32_t{0});
  out.put(header.fileId);
  for (double v : header.min) out.put(v);
  for (double v : header.max) out.put(v);
  for (double v : header.centre) out.put(v);
  for (int32_t v : header.cells) out.put(v);
  out.put(header.cellSize);
  out.putAll(header.counts);
  out.putAll(header.offsets);
  out.putAll(header.densities);
  out.put(header.unitFactor);
  out.put(int32_t(header.attributeMask));
  for (int i = 0; i < 3; ++i) out.put(int32_t{0});
  return bytes;
}

}  // namespace Orvane::PointCloudEngine
