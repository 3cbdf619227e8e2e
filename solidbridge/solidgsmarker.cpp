// Encoding and decoding of selection markers.
#include "solidbridge/solidgsmarker.h"

namespace {
constexpr uint32_t kPrimitiveBits = 0x3FF00000;  // bits 20-29
constexpr uint32_t kIndexKeep = 0x800FFFFF;      // type, index and bit 31: all but primitive index and brand
constexpr uint32_t kBrand = 0x40000000;

uint64_t encode(uint64_t index, uint32_t primitiveIndex, uint64_t type) {
  uint64_t marker = (index << 2) | type;
  if (marker & kPrimitiveBits) return 0;  // the index does not fit
  if (primitiveIndex) marker |= static_cast<uint32_t>(primitiveIndex << 20);
  return marker & kBrand ? 0 : marker;  // bit 10 of the primitive index reached the brand
}

// The index bits of the low word, without primitive index and brand.
uint64_t index(uint64_t marker) { return (static_cast<uint32_t>(marker) & kIndexKeep) >> 2; }

uint64_t decode(uint64_t marker, uint64_t type) { return (marker & 3) == type ? index(marker) : 0; }
}  // namespace

SolidGsMarker::MarkerType SolidGsMarker::gsMarkerType(uint64_t marker) { return static_cast<MarkerType>(marker & 3); }

bool SolidGsMarker::validMarkerValue(uint64_t marker) { return marker != 0 && (marker & 3) != 0 && index(marker) != 0; }

uint64_t SolidGsMarker::indexToFaceMarker(uint64_t i, uint32_t p) { return encode(i, p, kFace); }
uint64_t SolidGsMarker::indexToEdgeMarker(uint64_t i, uint32_t p) { return encode(i, p, kEdge); }
uint64_t SolidGsMarker::indexToVertexMarker(uint64_t i, uint32_t p) { return encode(i, p, kVertex); }
uint64_t SolidGsMarker::faceMarkerToIndex(uint64_t marker) { return decode(marker, kFace); }
uint64_t SolidGsMarker::edgeMarkerToIndex(uint64_t marker) { return decode(marker, kEdge); }
uint64_t SolidGsMarker::vertexMarkerToIndex(uint64_t marker) { return decode(marker, kVertex); }

uint32_t SolidGsMarker::primitiveIndexFromGsMarker(uint64_t marker) {
  return (static_cast<uint32_t>(marker) & kPrimitiveBits) >> 20;
}
uint32_t SolidGsMarker::brandMarkerFromSilhouette(uint64_t marker) { return static_cast<uint32_t>(marker) | kBrand; }
bool SolidGsMarker::isFromSilhouette(uint64_t marker) { return (marker & kBrand) != 0; }
uint64_t SolidGsMarker::maxNodes() { return 1023; }
