/*
 * Exercises the binary XYB reader on small scan files written to a scratch directory, covering
 * which headers open and which records are delivered. Each test builds its bytes with xybBytes,
 * writes them through the fixture and hands the returned wide path to a reader's open. The record
 * test compares the box and count from getInfo with the points that readAll collects, so both
 * views of one file have to leave out the same records.
 */
#include "pointcloud/scanfuse/xybreader.h"

#include <gtest/gtest.h>

#include <limits>

#include "pointcloud/scanfuse/testsupport.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

struct Grey {
  double x, y, z;
  int grey;
};

// Starts over through readFirst, so it can run repeatedly on one open reader. Nothing is stored
// for the call that returns false.
std::vector<Grey> readAll(XYBReader& reader) {
  std::vector<Grey> points;
  double x, y, z;
  uint8_t r, g, b;
  for (bool more = reader.readFirst(x, y, z, r, g, b); more; more = reader.readNext(x, y, z, r, g, b)) {
    EXPECT_TRUE(r == g && g == b);
    points.push_back({x, y, z, r});
  }
  return points;
}

class XybReaderFiles : public ::testing::Test {
 protected:
  std::u16string write(const std::vector<uint8_t>& bytes) {
    writeBytes(dir_.file("scan.xyb"), bytes);
    return wide(dir_.file("scan.xyb"));
  }
  ScratchDir dir_;
};

TEST_F(XybReaderFiles, HeaderLinesMustBeginAsTheFormatSaysAndFitIn63Characters) {
  // The fixed beginning, its last space included, has 25 characters, so 38 more reach exactly 63.
  // The second case adds one to make 64 and must be refused.
  std::string longest = "# FARO XYZ binary format " + std::string(63 - 25, 'v');
  struct Case {
    std::vector<std::string> lines;
    bool opens;
  } cases[] = {
      {{longest, "ScanPosition 1", "Rows 1", "Cols 1"}, true},
      {{longest + "v", "ScanPosition 1", "Rows 1", "Cols 1"}, false},
      {{"# faro xyz BINARY format 2", "scanposition 1", "ROWS 1", "cols 1"}, true},
      {{"# FARO XYZ ascii format 1", "ScanPosition 1", "Rows 1", "Cols 1"}, false},
      {{"# FARO XYZ binary format 1", "Rows 1", "ScanPosition 1", "Cols 1"}, false},
      {{"# FARO XYZ binary format 1", "ScanPosition 1", "Rows 1", "Columns 1"}, false},
  };
  for (const Case& c : cases) {
    XYBReader reader;
    EXPECT_EQ(reader.open(write(xybBytes({{1, 2, 3, 0}}, c.lines)).c_str()), c.opens) << c.lines[0];
  }
  std::vector<uint8_t> noSkippedBytes = xybBytes({});
  // With no records the file ends in the 4 skipped bytes, so cutting two leaves a complete set of
  // text lines but an incomplete header. After the refused open, getInfo must fail as well.
  noSkippedBytes.resize(noSkippedBytes.size() - 2);
  XYBReader reader;
  EXPECT_FALSE(reader.open(write(noSkippedBytes).c_str()));
  double min[3], max[3];
  uint64_t count;
  int32_t attributes;
  EXPECT_FALSE(reader.getInfo(min, max, count, attributes));
}

TEST_F(XybReaderFiles, PointsAtTheOriginAreNeitherCountedNorDelivered) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<uint8_t> bytes =
      xybBytes({{1, -2, 3, 1912}, {0, 0, 0, 100}, {0, 0, 5, 1920}, {inf, 0, 1, 7}, {-4, 8, 0.5, 75}});
  // Half of a 26-byte record, so the tail must add nothing to the count.
  bytes.resize(bytes.size() + 13, 0x11);  // a partial record at the end
  XYBReader reader;
  ASSERT_TRUE(reader.open(write(bytes).c_str()));
  double min[3], max[3];
  uint64_t count = 0;
  int32_t attributes = 0;
  ASSERT_TRUE(reader.getInfo(min, max, count, attributes));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(attributes, 1);
  // Counting the origin record would pull the lowest z from 0.5 to 0, and the infinite one would
  // spoil the highest x.
  EXPECT_EQ((std::vector<double>{min[0], min[1], min[2]}), (std::vector<double>{-4, -2, 0.5}));
  EXPECT_EQ((std::vector<double>{max[0], max[1], max[2]}), (std::vector<double>{1, 8, 5}));
  std::vector<Grey> points = readAll(reader);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].grey, 254);  // 1912 / 7.5 = 254.9
  EXPECT_EQ(points[1].z, 5);
  EXPECT_EQ(points[1].grey, 0);  // 1920 / 7.5 = 256, low 8 bits
  EXPECT_EQ(points[2].grey, 10);
  // The reader stands at its end here, so this pass shows that readFirst rewinds.
  EXPECT_EQ(readAll(reader).size(), 3u);
  EXPECT_DOUBLE_EQ(reader.unitFactor(), 3.280839895013124);
}

}  // namespace
