/*
 * Checks LasReader against LAS files built in memory and against shared samples. Most tests change
 * a few fields of a LasFile, write its bytes into the fixture's scratch directory, open the result
 * and collect a whole pass with readAll. The sample test takes its expected points from
 * readLasDirect instead. Between them they cover what open refuses, how values are scaled and
 * narrowed to bytes, what each point format delivers and where a pass ends.
 */
#include "pointcloud/scanfuse/lasreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "pointcloud/scanfuse/testsupport.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

struct Read {
  double x, y, z;
  uint8_t red, green, blue, intensity, custom;
};

// Runs one full pass. readFirstEx rewinds, so calling this again on the same reader must give the
// same points, and a reader that delivers nothing gives an empty list.
std::vector<Read> readAll(LasReader& reader) {
  std::vector<Read> points;
  Read p{};
  float nx, ny, nz;
  for (bool more = reader.readFirstEx(p.x, p.y, p.z, p.red, p.green, p.blue, p.intensity, nx, ny, nz, p.custom); more;
       more = reader.readNextEx(p.x, p.y, p.z, p.red, p.green, p.blue, p.intensity, nx, ny, nz, p.custom)) {
    // The reader sets the normals to 0 for each point it delivers. These are EXPECT checks because
    // a gtest ASSERT returns without a value, which a function with a result can't do.
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(ny, 0);
    EXPECT_EQ(nz, 0);
    points.push_back(p);
  }
  return points;
}

class LasReaderFiles : public ::testing::Test {
 protected:
  // Calls without a name share one path, so in the loops over cases each reader goes out of scope
  // before the next case is written.
  std::u16string write(const std::vector<uint8_t>& bytes, const std::string& name = "scan.las") {
    writeBytes(dir_.file(name), bytes);
    return wide(dir_.file(name));
  }
  ScratchDir dir_;
};

// The values after x, y and z are intensity, classification byte, red, green and blue. 0x25 has a
// bit above the five classification bits, and 31 is the largest value those bits hold. No colour
// or intensity exceeds 255, so these points never switch the reader to high bytes.
LasFile threePoints() {
  LasFile las;
  las.points = {{100, 200, 300, 7, 0x25, 1, 2, 3}, {-50, 0, 10, 200, 2, 4, 5, 6}, {0, 1, 2, 9, 31, 7, 8, 9}};
  return las;
}

TEST_F(LasReaderFiles, OpenRefusesWhatIsNotAWellFormedHeader) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> good = threePoints().bytes();
  // One byte less than kHeaderSize, so the header can't be read in full.
  cases.push_back({"shorter than 227 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 226)});
  std::vector<uint8_t> noSignature = good;
  std::memcpy(noSignature.data(), "LASX", 4);
  cases.push_back({"no LASF signature", noSignature});
  LasFile tooLong = threePoints();
  // One more than kMaxRecordLength; the two record lengths after it, 33 and 56, are one less than
  // the minimums 34 and 57.
  tooLong.recordLength = 65;
  cases.push_back({"record length 65", tooLong.bytes()});
  LasFile tooShort = threePoints();
  tooShort.recordLength = 33;
  cases.push_back({"record below the format 3 minimum", tooShort.bytes()});
  LasFile format4 = threePoints();
  format4.format = 4;
  format4.recordLength = 56;
  cases.push_back({"record below the format 4 minimum", format4.bytes()});
  // Scale, offset and bound each get the bad value on a different axis, so a check that looked at
  // x alone would fail here.
  for (double bad : {nan, inf, -inf}) {
    LasFile scale = threePoints();
    scale.scale[1] = bad;
    cases.push_back({"scale not finite", scale.bytes()});
    LasFile offset = threePoints();
    offset.offset[2] = bad;
    cases.push_back({"offset not finite", offset.bytes()});
    LasFile bound = threePoints();
    // Switched off so that the bound set by hand is the one in the header, not one taken from the
    // points.
    bound.boundsFromPoints = false;
    bound.max[0] = bad;
    cases.push_back({"bound not finite", bound.bytes()});
  }
  LasFile huge = threePoints();
  huge.scale[0] = 1e35;  // a record's coordinate reaches 2e44
  cases.push_back({"scaled range beyond a float", huge.bytes()});
  LasFile far = threePoints();
  // 2e38 still fits a float, whose largest value is about 3.4e38, but exceeds the half of it that
  // open allows.
  far.offset[1] = 2e38;
  cases.push_back({"offset beyond half a float", far.bytes()});
  LasFile box = threePoints();
  box.boundsFromPoints = false;
  box.min[2] = -3e38;
  cases.push_back({"bound beyond half a float", box.bytes()});
  for (uint32_t inside : {0u, 100u, 226u}) {
    LasFile early = threePoints();
    early.pointOffset = inside;
    cases.push_back({"point data inside the header", early.bytes()});
  }
  for (const Case& c : cases) {
    LasReader reader;
    EXPECT_FALSE(reader.open(write(c.bytes).c_str())) << c.what;
  }
  LasReader reader;
  // The unchanged bytes must open, which shows that the refusals above come from the changed
  // fields. The same reader then has to report failure for a missing path.
  EXPECT_TRUE(reader.open(write(good).c_str()));
  EXPECT_FALSE(reader.open(wide(dir_.file("missing.las")).c_str()));
}

TEST_F(LasReaderFiles, PointsAreScaledAndCarryIntensityAndClassification) {
  LasFile las = threePoints();
  las.scale[0] = 0.5;
  las.offset[0] = 1000;
  las.offset[2] = -1;
  LasReader reader;
  ASSERT_TRUE(reader.open(write(las.bytes()).c_str()));
  std::vector<Read> points = readAll(reader);
  ASSERT_EQ(points.size(), 3u);
  // Exact comparison works because the expected values use the reader's own order of operations:
  // raw value times scale, plus offset. Here x is 1050.
  EXPECT_EQ(points[0].x, 100 * 0.5 + 1000);
  EXPECT_EQ(points[0].y, 200 * 0.01);
  EXPECT_EQ(points[0].z, 300 * 0.01 - 1);
  EXPECT_EQ(points[0].intensity, 7);
  EXPECT_EQ(points[0].custom, 0x05);  // classification bits only
  EXPECT_EQ(points[2].custom, 31);
  EXPECT_EQ(points[1].red, 4);
  EXPECT_EQ(points[1].green, 5);
  EXPECT_EQ(points[1].blue, 6);
  // Reading again starts over.
  EXPECT_EQ(readAll(reader).size(), 3u);
}

TEST_F(LasReaderFiles, WideColoursAndIntensitiesSwitchToTheirHighBytesFromTheFirstOneOn) {
  LasFile las;
  // The first point is narrow, the second switches both flags, and the third mixes in narrow
  // values that are read after the switch. 0x0100 is the smallest wide value.
  las.points = {{0, 0, 0, 100, 0, 10, 20, 30},
                {1, 0, 0, 0x1234, 0, 0x0100, 0xff00, 0xffff},
                {2, 0, 0, 0x0050, 0, 0x2000, 0x00ff, 0x0300}};
  LasReader reader;
  ASSERT_TRUE(reader.open(write(las.bytes()).c_str()));
  std::vector<Read> points = readAll(reader);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].intensity, 100);
  EXPECT_EQ((std::vector<int>{points[0].red, points[0].green, points[0].blue}), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(points[1].intensity, 0x12);
  EXPECT_EQ((std::vector<int>{points[1].red, points[1].green, points[1].blue}), (std::vector<int>{1, 255, 255}));
  // 0x0050 would fit a byte, but the flag set by the point before makes the reader take its high
  // byte, 0. The green 0x00ff becomes 0 in the same way.
  EXPECT_EQ(points[2].intensity, 0x00);
  EXPECT_EQ((std::vector<int>{points[2].red, points[2].green, points[2].blue}), (std::vector<int>{0x20, 0, 3}));
  // A new pass forgets the switch.
  EXPECT_EQ(readAll(reader)[0].red, 10);
}

TEST_F(LasReaderFiles, AttributesAndColourFollowThePointFormat) {
  // Each record length is the minimum of its format. Attribute value 10 is intensity with custom,
  // and 11 adds colour. Formats 6 and 7 open and report their count, yet deliver no points.
  struct Case {
    uint8_t format;
    uint16_t recordLength;
    int32_t attributes;
    bool colour;
    size_t points;
  } cases[] = {
      {0, 20, 10, false, 3}, {1, 28, 10, false, 3}, {2, 26, 11, true, 3}, {3, 34, 11, true, 3},
      {4, 57, 11, false, 3}, {5, 63, 11, true, 3},  {6, 30, 0, false, 0}, {7, 36, 0, false, 0},
  };
  for (const Case& c : cases) {
    LasFile las = threePoints();
    las.format = c.format;
    las.recordLength = c.recordLength;
    LasReader reader;
    ASSERT_TRUE(reader.open(write(las.bytes()).c_str())) << int(c.format);
    double min[3], max[3];
    uint64_t count = 0;
    // Starts at -1 so that the 0 expected for formats 6 and 7 must have been written by getInfo.
    int32_t attributes = -1;
    ASSERT_TRUE(reader.getInfo(min, max, count, attributes));
    EXPECT_EQ(attributes, c.attributes) << int(c.format);
    EXPECT_EQ(count, 3u);
    std::vector<Read> points = readAll(reader);
    ASSERT_EQ(points.size(), c.points) << int(c.format);
    if (c.points) {
      // The second point's red is 4, so a colour that was read can be told from the 0 given
      // without one.
      EXPECT_EQ(points[1].red, c.colour ? 4 : 0) << int(c.format);
    }
  }
}

TEST_F(LasReaderFiles, ReadingStopsAtTheHeaderCountAndDropsAPartialRecord) {
  struct Case {
    int64_t declared;
    size_t extraBytes;
    uint64_t count;
    size_t points;
  } cases[] = {
      {2, 0, 2, 2},           // records after the header's count are not points
      {3, 10, 3, 3},          // a trailing partial record is dropped
      {4, 10, 3, 3},          // a count beyond the file is limited to its whole records
      {4000000000, 0, 3, 3},  // an absurd count likewise
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    LasFile las = threePoints();
    // 4000000000 fits the header's unsigned 32-bit count but not a signed one, so it also shows
    // that the count is not read as negative.
    las.declaredCount = c.declared;
    std::vector<uint8_t> bytes = las.bytes();
    // Ten bytes are less than a format 3 record of at least 34, so they never add a whole record.
    bytes.insert(bytes.end(), c.extraBytes, 0x5a);
    LasReader reader;
    ASSERT_TRUE(reader.open(write(bytes).c_str()));
    double min[3], max[3];
    uint64_t count = 0;
    int32_t attributes = 0;
    reader.getInfo(min, max, count, attributes);
    EXPECT_EQ(count, c.count) << c.declared;
    EXPECT_EQ(readAll(reader).size(), c.points) << c.declared;
  }
}

TEST_F(LasReaderFiles, EverySharedSampleOpensOrIsRefusedAndReadsAsItsRecords) {
  struct Sample {
    const char* name;
    bool reads;  // formats 0 to 5 deliver their records
  } samples[] = {
      {"1.2-with-color.las", true},     {"100-points.las", true}, {"epsg_4326.las", true},
      {"extrabytes.las", true},         {"no-points.las", true},  {"perm_1.0_0.las", true},
      {"perm_1.0_1.las", true},         {"perm_1.1_0.las", true}, {"perm_1.1_1.las", true},
      {"perm_1.2-no-points.las", true}, {"perm_1.2_0.las", true}, {"perm_1.2_1.las", true},
      {"perm_1.2_2.las", true},         {"perm_1.2_3.las", true}, {"simple.las", true},
      {"test1_4.las", false},
  };
  for (const Sample& s : samples) {
    LasHeader header;
    std::vector<ScanPoint> expected;
    ASSERT_TRUE(readLasDirect(lasSample(s.name), header, expected)) << s.name;
    LasReader reader;
    ASSERT_TRUE(reader.open(wide(lasSample(s.name)).c_str())) << s.name;
    std::vector<Read> points = readAll(reader);
    // A sample marked false still has to open; it just gives no points.
    if (!s.reads) {
      EXPECT_TRUE(points.empty()) << s.name;
      continue;
    }
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(points.size(), expected.size()) << s.name;
    for (size_t i = 0; i < points.size(); ++i) {
      // No tolerance is allowed, so the reader and readLasDirect have to arrive at the same
      // double. Intensity and colour are not compared here; the tests on built files cover them.
      ASSERT_EQ(points[i].x, expected[i].x) << s.name << " point " << i;
      ASSERT_EQ(points[i].y, expected[i].y) << s.name << " point " << i;
      ASSERT_EQ(points[i].z, expected[i].z) << s.name << " point " << i;
      ASSERT_EQ(points[i].custom, expected[i].classification) << s.name << " point " << i;
    }
  }
}

}  // namespace
