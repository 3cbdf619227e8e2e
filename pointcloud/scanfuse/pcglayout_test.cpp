/*
 * Pins down the header layout by encoding known values and reading them back at literal byte
 * offsets, and checks the translation of attribute bits. The offsets are written out instead of
 * being taken from the encoder, so a field that is moved, widened or left out shows up here.
 */
#include "pointcloud/scanfuse/pcglayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Orvane::PointCloudEngine;

// Fields such as the one at offset 3 are not aligned for their type, so the value is copied out
// instead of read through a cast pointer.
template <class T>
T at(const std::vector<uint8_t>& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(PcgLayout, HeaderFieldsLieAtTheirOffsets) {
  PcgHeader header;
  header.fileId = 0x0123456789abcdefULL;
  // The values differ by axis and by field, so swapped axes or exchanged corners cannot pass
  // unnoticed.
  for (int axis = 0; axis < 3; ++axis) {
    header.min[axis] = -1.5 - axis;
    header.max[axis] = 2.5 + axis;
    header.centre[axis] = 0.5 + axis;
  }
  header.cells[0] = 1, header.cells[1] = 2, header.cells[2] = 3;
  header.cellSize = 0.75;
  // One entry for each of the 1 * 2 * 3 cells.
  const size_t n = 6;
  for (size_t k = 0; k < n; ++k) {
    header.counts.push_back(int32_t(10 + k));
    header.offsets.push_back(int64_t(1000 + k));
    // Quarters are exact in a float, so entry 3 can be compared with 0.75 directly.
    header.densities.push_back(float(k) / 4);
  }
  header.unitFactor = 3.25;
  header.attributeMask = 0x15;
  std::vector<uint8_t> bytes = encodePcgHeader(header);
  // For 6 cells this is 231 bytes. Stopping on a mismatch keeps the reads below inside the vector.
  ASSERT_EQ(bytes.size(), pcgHeaderSize(n));
  EXPECT_EQ(bytes.size(), 135 + 16 * n);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "PCG");
  EXPECT_EQ(at<int32_t>(bytes, 3), 4);
  EXPECT_EQ(at<int32_t>(bytes, 7), 0);
  EXPECT_EQ(at<uint64_t>(bytes, 11), header.fileId);
  EXPECT_EQ(at<double>(bytes, 19 + 16), -3.5);  // min z
  EXPECT_EQ(at<double>(bytes, 43), 2.5);        // max x
  EXPECT_EQ(at<double>(bytes, 67 + 8), 1.5);    // centre y
  EXPECT_EQ(at<int32_t>(bytes, 91 + 8), 3);     // nz
  EXPECT_EQ(at<double>(bytes, 103), 0.75);
  EXPECT_EQ(at<int32_t>(bytes, 111 + 4 * 5), 15);
  EXPECT_EQ(at<int64_t>(bytes, 111 + 4 * n + 8 * 2), 1002);
  EXPECT_EQ(at<float>(bytes, 111 + 12 * n + 4 * 3), 0.75f);
  EXPECT_EQ(at<double>(bytes, 111 + 16 * n), 3.25);
  EXPECT_EQ(at<int32_t>(bytes, 119 + 16 * n), 0x15);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at<int32_t>(bytes, 123 + 16 * n + 4 * i), 0);
}

TEST(PcgLayout, TheCustomRequestIsStoredAsBit0x10) {
  // The last case shows that bits outside the four known requests are dropped, even 0x10, which
  // means custom in the file but not in a request.
  struct Case {
    uint32_t attributes, mask;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {8, 0x10}, {15, 0x17}, {0xf0, 0}};
  for (const Case& c : cases) EXPECT_EQ(pcgAttributeMask(c.attributes), c.mask) << c.attributes;
}

}  // namespace
