// Selection markers: encoding limits, decoding by type, primitive indices
// and the silhouette brand.
#include "solidbridge/solidgsmarker.h"

#include <gtest/gtest.h>

namespace {

using M = SolidGsMarker;

TEST(SolidGsMarker, EncodesIndexTypeAndPrimitiveIndex) {
  struct Case {
    uint64_t (*encode)(uint64_t, uint32_t);
    uint64_t index;
    uint32_t primitive;
    uint64_t marker;
  } cases[] = {
      {M::indexToFaceMarker, 1, 0, 5},
      {M::indexToFaceMarker, 0, 0, 1},
      {M::indexToEdgeMarker, 1, 0, 6},
      {M::indexToVertexMarker, 1, 0, 7},
      {M::indexToEdgeMarker, 262143, 0, 0xFFFFE},
      {M::indexToEdgeMarker, 262144, 0, 0},             // the index does not fit
      {M::indexToEdgeMarker, 1u << 28, 0, 0},           // reaches the brand
      {M::indexToEdgeMarker, 1u << 29, 0, 0x80000002},  // outside the encoding: reaches bit 31, not refused
      {M::indexToFaceMarker, 5, 1023, 0x3FF00015},
      {M::indexToFaceMarker, 5, 1024, 0},  // the primitive index does not fit
      {M::indexToVertexMarker, 3, 1, 0x10000F},
      {M::indexToFaceMarker, 1, 2048, 0x80000005},  // outside the encoding: reaches bit 31, not refused
      {M::indexToFaceMarker, 1, 3072, 0},           // bit 10 set again
      {M::indexToFaceMarker, 5, 4096, 0x15},        // shifted out: no primitive index
      {M::indexToFaceMarker, 5, 4097, 0x100015},    // only the low 12 bits count
  };
  for (const Case& c : cases) EXPECT_EQ(c.encode(c.index, c.primitive), c.marker) << c.index << " " << c.primitive;
}

TEST(SolidGsMarker, DecodesOnlyItsOwnType) {
  const uint64_t face = M::indexToFaceMarker(5, 1023);
  EXPECT_EQ(M::gsMarkerType(face), M::kFace);
  EXPECT_EQ(M::faceMarkerToIndex(face), 5u);
  EXPECT_EQ(M::edgeMarkerToIndex(face), 0u);
  EXPECT_EQ(M::vertexMarkerToIndex(face), 0u);
  EXPECT_EQ(M::primitiveIndexFromGsMarker(face), 1023u);
  EXPECT_EQ(M::gsMarkerType(7), M::kVertex);
  EXPECT_EQ(M::vertexMarkerToIndex(7), 1u);
  EXPECT_EQ(M::edgeMarkerToIndex(M::indexToEdgeMarker(262143, 7)), 262143u);
  EXPECT_EQ(M::gsMarkerType(0), M::kNone);
  EXPECT_EQ(M::faceMarkerToIndex(0x80000005), 0x20000001u);  // bit 31 stays part of the index
}

TEST(SolidGsMarker, TheSilhouetteBrandKeepsTheIndex) {
  const uint64_t face = M::indexToFaceMarker(9, 2);
  const uint32_t branded = M::brandMarkerFromSilhouette(face);
  EXPECT_TRUE(M::isFromSilhouette(branded));
  EXPECT_FALSE(M::isFromSilhouette(face));
  EXPECT_EQ(M::faceMarkerToIndex(branded), M::faceMarkerToIndex(face));
  EXPECT_EQ(M::primitiveIndexFromGsMarker(branded), 2u);
  EXPECT_EQ(M::brandMarkerFromSilhouette(0x100000005ull), 0x40000005u);
}

TEST(SolidGsMarker, ValidMarkersHaveATypeAndAnIndex) {
  struct Case {
    uint64_t marker;
    bool valid;
  } cases[] = {
      {0, false}, {1, false}, {4, false}, {0x40000001, false}, {5, true}, {0x3FF00015, true}, {0x40000006, true},
  };
  for (const Case& c : cases) EXPECT_EQ(M::validMarkerValue(c.marker), c.valid) << std::hex << c.marker;
}

TEST(SolidGsMarker, TheLargestPrimitiveIndexIs1023) { EXPECT_EQ(M::maxNodes(), 1023u); }

}  // namespace
