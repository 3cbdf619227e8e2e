// Selection markers of the primitives drawn for a body. A marker is
// index * 4 + type in its low 32 bits (type 1 face, 2 edge, 3 vertex; index
// from 1, 18 bits), the primitive index in bits 20-29 and the silhouette
// brand in bit 30.
#pragma once

#include <cstdint>

class SolidGsMarker {
 public:
  enum MarkerType { kNone = 0, kFace = 1, kEdge = 2, kVertex = 3 };

  SolidGsMarker() = delete;

  static MarkerType gsMarkerType(uint64_t marker);
  // Not 0, with a type and a non-zero index.
  static bool validMarkerValue(uint64_t marker);

  // 0 when the index has a bit set in 18-28 (bits 20-30 of the marker); its
  // bits from 29 up pass into bit 31 and above, not refused. Only the low 12
  // bits of the primitive index are encoded, from bit 20: 0 when its bit 10 is
  // set (1024-2047, 3072-4095, ...), which would reach the silhouette brand;
  // its bit 11 lands in bit 31 (2048 is not refused) and higher bits are
  // dropped (4096 encodes as no primitive index).
  static uint64_t indexToFaceMarker(uint64_t index, uint32_t primitiveIndex);
  static uint64_t indexToEdgeMarker(uint64_t index, uint32_t primitiveIndex);
  static uint64_t indexToVertexMarker(uint64_t index, uint32_t primitiveIndex);
  // 0 when the marker is not of that type.
  static uint64_t faceMarkerToIndex(uint64_t marker);
  static uint64_t edgeMarkerToIndex(uint64_t marker);
  static uint64_t vertexMarkerToIndex(uint64_t marker);

  static uint32_t primitiveIndexFromGsMarker(uint64_t marker);
  // The low 32 bits with the silhouette brand set.
  static uint32_t brandMarkerFromSilhouette(uint64_t marker);
  static bool isFromSilhouette(uint64_t marker);
  // The largest primitive index.
  static uint64_t maxNodes();
};
