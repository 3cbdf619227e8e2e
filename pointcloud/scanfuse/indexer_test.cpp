/*
 * Runs the indexer end to end and checks the status it returns, the file it leaves and the work
 * files it cleans up. Most tests fill a PointSource in memory and wrap it in a MemoryReader or
 * PlainReader through the fixture's index(); the source keeps the counts of passes and closes, so
 * a test can look at them after the readers are gone. result() reads the output back and has it
 * checked before the test compares its own values. File faults, the clock and the pool size are
 * set through free functions, so they are put back for the tests that follow.
 */
#include "pointcloud/scanfuse/indexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "pointcloud/scanfuse/binpool.h"
#include "pointcloud/scanfuse/normalid.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/testsupport.h"
#include "pointcloud/tools/pcgcheck/pcgcheck.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;
using Status = PointCloudEngineStatus;

struct TestPoint {
  double x, y, z;
  uint8_t red = 0, green = 0, blue = 0, intensity = 0, custom = 0;
  float normal[3] = {0, 0, 0};
};

// Points of a scan held in memory, with failures on demand.
struct PointSource {
  std::vector<TestPoint> points;
  // When true, info() reports the tight box of the points and ignores min and max; a test that
  // wants a wrong header box turns it off.
  bool boxFromPoints = true;
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  int64_t count = -1;  // -1: the number of points
  int32_t attributes = 15;
  double unit = 0;
  bool opens = true, describes = true, throwsOnOpen = false, throwsOnRead = false;
  double shiftPerPass = 0;  // added to x on every pass after the first
  int passes = 0, closes = 0;
  size_t next = 0;

  // Plays the part of a scan's header, so box and count may disagree with the points on purpose.
  // With boxFromPoints and no points the box comes out inverted, from 1e300 to -1e300.
  bool info(double low[3], double high[3], uint64_t& n, int32_t& a) {
    if (!describes) return false;
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = min[axis];
      high[axis] = max[axis];
    }
    if (boxFromPoints) {
      for (int axis = 0; axis < 3; ++axis) low[axis] = 1e300, high[axis] = -1e300;
      for (const TestPoint& p : points) {
        const double at[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis)
          low[axis] = std::min(low[axis], at[axis]), high[axis] = std::max(high[axis], at[axis]);
      }
    }
    n = count < 0 ? points.size() : uint64_t(count);
    a = attributes;
    return true;
  }
  bool read(bool first, double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t* intensity,
            float* normal, uint8_t* custom) {
    if (throwsOnRead) throw std::runtime_error("read failed");
    if (first) next = 0, ++passes;
    if (next >= points.size()) return false;
    const TestPoint& p = points[next++];
    // passes is 1 during the first pass, so the shift starts with the second: with shiftPerPass
    // 100 a point at x = 3 is read as 3, then 103, then 203.
    x = p.x + shiftPerPass * (passes - 1), y = p.y, z = p.z;
    r = p.red, g = p.green, b = p.blue;
    if (intensity) *intensity = p.intensity;
    if (custom) *custom = p.custom;
    if (normal) normal[0] = p.normal[0], normal[1] = p.normal[1], normal[2] = p.normal[2];
    return true;
  }
};

// Offers a PointSource through the extended interface. It only refers to the source, which must
// outlive it and can serve several readers in turn.
class MemoryReader : public IReader2 {
 public:
  explicit MemoryReader(PointSource& source) : s_(source) {}
  bool open(const WCHAR*) override {
    if (s_.throwsOnOpen) throw std::runtime_error("open failed");
    return s_.opens;
  }
  void close() override { ++s_.closes; }
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override {
    return s_.info(min, max, count, attributes);
  }
  bool readFirst(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    return s_.read(true, x, y, z, r, g, b, nullptr, nullptr, nullptr);
  }
  bool readNext(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    return s_.read(false, x, y, z, r, g, b, nullptr, nullptr, nullptr);
  }
  bool readFirstEx(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& intensity, float& nx,
                   float& ny, float& nz, uint8_t& custom) override {
    float n[3] = {0, 0, 0};
    bool read = s_.read(true, x, y, z, r, g, b, &intensity, n, &custom);
    nx = n[0], ny = n[1], nz = n[2];
    return read;
  }
  bool readNextEx(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& intensity, float& nx,
                  float& ny, float& nz, uint8_t& custom) override {
    float n[3] = {0, 0, 0};
    bool read = s_.read(false, x, y, z, r, g, b, &intensity, n, &custom);
    nx = n[0], ny = n[1], nz = n[2];
    return read;
  }
  double unitFactor() override { return s_.unit; }

 private:
  PointSource& s_;
};

// A reader with the plain interface only.
class PlainReader : public IReader {
 public:
  explicit PlainReader(PointSource& source) : s_(source) {}
  bool open(const WCHAR*) override { return s_.opens; }
  void close() override { ++s_.closes; }
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override {
    return s_.info(min, max, count, attributes);
  }
  bool readFirst(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    return s_.read(true, x, y, z, r, g, b, nullptr, nullptr, nullptr);
  }
  bool readNext(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    return s_.read(false, x, y, z, r, g, b, nullptr, nullptr, nullptr);
  }
  double unitFactor() override { return s_.unit; }

 private:
  PointSource& s_;
};

class RecordingProgress : public IPointCloudEngineProgress {
 public:
  void setProgress(double percent) override { calls.push_back("progress " + std::to_string(int(percent))); }
  void setState(int) override {}
  uint8_t isCancelled() override { return cancelled; }
  void setRange(double start, double end) override {
    calls.push_back("range " + std::to_string(int(start)) + " " + std::to_string(int(end)));
    // Raises the cancel flag from inside a call the indexer makes, so the run is stopped at a
    // known step. The default of -1 matches neither 20 nor 70.
    if (cancelAtRange == int(start)) cancelled = 1;
  }
  std::vector<std::string> calls;
  uint8_t cancelled = 0;
  int cancelAtRange = -1;
};

// The fixed seed gives the same points on every call, scaled to a cube from 0 to size. red and
// green hold the low and high byte of the index, so point 300 has red 44 and green 1; custom stays
// below 32.
std::vector<TestPoint> cloud(int count, double size = 10) {
  Random15 random(17);
  std::vector<TestPoint> points;
  for (int i = 0; i < count; ++i) {
    TestPoint p{random.next() / 32767.0 * size, random.next() / 32767.0 * size, random.next() / 32767.0 * size};
    p.red = uint8_t(i), p.green = uint8_t(i >> 8), p.blue = 7, p.intensity = 9, p.custom = uint8_t(i % 32);
    p.normal[2] = 1;
    points.push_back(p);
  }
  return points;
}

// TMP is pointed at a scratch folder of its own, so that work files left behind by a run show up
// in temp_.list(). File faults are cleared before and after each test, as they would reach into
// the next one.
class ScanIndexer : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMP", temp_.path().c_str(), 1);
    standin::win::test::resetFileFaults();
  }
  void TearDown() override {
    standin::win::test::resetFileFaults();
    unsetenv("TMP");
  }

  Status index(std::vector<PointSource*> sources, uint32_t requested = 15,
               IPointCloudEngineProgress* progress = nullptr, bool plain = false) {
    std::vector<std::unique_ptr<IReader>> readers;
    std::vector<IReader*> pointers;
    std::vector<std::u16string> names;
    std::vector<const WCHAR*> inputs;
    for (PointSource* s : sources) {
      readers.push_back(plain ? std::unique_ptr<IReader>(new PlainReader(*s)) : std::make_unique<MemoryReader>(*s));
      pointers.push_back(readers.back().get());
      names.push_back(u"memory.scan");
    }
    // Taken only when names is complete, since growing the vector can move the strings and leave
    // earlier pointers dangling.
    for (auto& n : names) inputs.push_back(n.c_str());
    return indexWithReaders(inputs.data(), output().c_str(), pointers.data(), pointers.size(), progress, requested);
  }
  std::u16string output() const { return wide(dir_.file("out.pcg")); }
  pcgcheck::PcgFile result() {
    pcgcheck::PcgFile file;
    std::string problem;
    EXPECT_TRUE(pcgcheck::readPcg(dir_.file("out.pcg"), file, problem)) << problem;
    EXPECT_EQ(pcgcheck::checkPcg(file), std::vector<std::string>{});
    return file;
  }

  ScratchDir dir_;
  ScratchDir temp_;
};

// The refusals come before the output is created, so no file may exist after them. The path "las"
// is shorter than the four characters that pick a reader, and the upper-case copy of a sample
// shows that case is ignored.
TEST_F(ScanIndexer, MissingArgumentsAndUnknownExtensionsAreRefused) {
  const WCHAR* inputs[1] = {u"a.las"};
  IReader* readers[1] = {nullptr};
  EXPECT_EQ(indexWithReaders(inputs, output().c_str(), readers, 0, nullptr, 0), Status::MissingArguments);
  EXPECT_EQ(indexWithReaders(inputs, nullptr, readers, 1, nullptr, 0), Status::MissingArguments);
  EXPECT_EQ(indexWithReaders(nullptr, output().c_str(), readers, 1, nullptr, 0), Status::MissingArguments);
  EXPECT_EQ(indexWithBuiltInReader(u"scan.e57", output().c_str(), nullptr, 15), Status::NoReader);
  EXPECT_EQ(indexWithBuiltInReader(u"las", output().c_str(), nullptr, 15), Status::NoReader);
  EXPECT_FALSE(exists(dir_.file("out.pcg")));
  writeBytes(dir_.file("SCAN.LAS"), readBytes(lasSample("100-points.las")));
  EXPECT_EQ(indexWithBuiltInReader(wide(dir_.file("SCAN.LAS")).c_str(), output().c_str(), nullptr, 15),
            Status::Success);
  EXPECT_EQ(result().records.size(), 100u);
}

// Creating the output empties it, so the old bytes survive only if every input is described first.
// The good input comes first and has been opened by then, hence its single close.
TEST_F(ScanIndexer, InputsThatCannotBeOpenedOrDescribedLeaveAnExistingOutputAlone) {
  writeBytes(dir_.file("out.pcg"), {'o', 'l', 'd'});
  struct Case {
    const char* what;
    bool opens, describes, throwsOnOpen;
  } cases[] = {{"open fails", false, true, false}, {"open throws", true, true, true}, {"no info", true, false, false}};
  for (const Case& c : cases) {
    PointSource good, bad;
    good.points = cloud(10);
    bad.points = cloud(10);
    bad.opens = c.opens, bad.describes = c.describes, bad.throwsOnOpen = c.throwsOnOpen;
    EXPECT_EQ(index({&good, &bad}), Status::InputNotOpened) << c.what;
    EXPECT_EQ(good.closes, 1) << c.what;
    EXPECT_EQ(readBytes(dir_.file("out.pcg")), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.what;
  }
}

// The three sources fail at different steps. The empty one has a total of 0 and stops before the
// output is created; claims passes that check with 1000 but delivers nothing; notNumbers delivers
// two points, neither of which can be binned. For the last two the output has been created and
// must be deleted again.
TEST_F(ScanIndexer, RunsThatBinNoPointEndWithNoPointsAndNoOutput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PointSource empty;
  PointSource claims;  // the header counts points the source does not deliver
  claims.boxFromPoints = false;
  claims.max[0] = claims.max[1] = claims.max[2] = 10;
  claims.count = 1000;
  PointSource notNumbers;
  notNumbers.points = {{nan, 1, 1}, {1, nan, 1}};
  notNumbers.boxFromPoints = false;
  notNumbers.max[0] = notNumbers.max[1] = notNumbers.max[2] = 10;
  for (PointSource* source : {&empty, &claims, &notNumbers}) {
    EXPECT_EQ(index({source}), Status::NoPoints);
    EXPECT_FALSE(exists(dir_.file("out.pcg")));
    EXPECT_EQ(source->closes, 1);
  }
}

TEST_F(ScanIndexer, AnInputOfSeveralThatCannotBeReadFailsTheRunAsItWouldAlone) {
  PointSource good;
  good.points = cloud(40);
  PointSource unreadable;  // its header counts points, its first read fails
  unreadable.boxFromPoints = false;
  unreadable.max[0] = unreadable.max[1] = unreadable.max[2] = 10;
  unreadable.count = 1000;
  ASSERT_EQ(index({&unreadable}), Status::NoPoints);
  // Tried in both orders, because the check comes after all inputs have been read and must not
  // depend on which one is last.
  for (auto order : {std::vector<PointSource*>{&good, &unreadable}, std::vector<PointSource*>{&unreadable, &good}}) {
    EXPECT_EQ(index(order), Status::NoPoints);
    EXPECT_FALSE(exists(dir_.file("out.pcg")));
  }
  // An input that counts no points and has none is no failure.
  PointSource empty;
  // The empty source's inverted box stretches the merged box to 1e300 either way, and the run must
  // still place the 40 points.
  EXPECT_EQ(index({&good, &empty}), Status::Success);
}

TEST_F(ScanIndexer, AnOutputThatCannotBeCreatedClosesTheReaders) {
  PointSource source;
  source.points = cloud(10);
  MemoryReader reader(source);
  IReader* list[1] = {&reader};
  const WCHAR* inputs[1] = {u"memory.scan"};
  std::u16string missingFolder = wide(dir_.file("no/such/folder/out.pcg"));
  EXPECT_EQ(indexWithReaders(inputs, missingFolder.c_str(), list, 1, nullptr, 15), Status::OutputNotCreated);
  EXPECT_EQ(source.closes, 1);
  EXPECT_EQ(indexWithReaders(inputs, wide(dir_.path()).c_str(), list, 1, nullptr, 15), Status::OutputNotCreated);
  // A folder that refuses new files.
  standin::win::test::failOpens(standin::win::toWindowsPath(dir_.path()) + u"\\*", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(indexWithReaders(inputs, output().c_str(), list, 1, nullptr, 15), Status::OutputNotCreated);
  EXPECT_FALSE(exists(dir_.file("out.pcg")));
  // One close for each of the three runs, though none of them got an output.
  EXPECT_EQ(source.closes, 3);
}

TEST_F(ScanIndexer, PointsOutsideTheHeaderBoxMakeTheBoxRebuiltFromThePoints) {
  PointSource source;
  source.points = cloud(500, 40);
  source.points.push_back({0, 0, 0});  // a point at the origin is binned and so belongs to the box
  source.points.push_back({-5, 41, 3});
  // The header box of 1 to 2 on each axis misses most of a cloud that reaches from 0 to 40, so the
  // first binning pass meets a point outside it and gives up.
  source.boxFromPoints = false;
  source.min[0] = source.min[1] = source.min[2] = 1;
  source.max[0] = source.max[1] = source.max[2] = 2;
  source.count = 3;
  ASSERT_EQ(index({&source}), Status::Success);
  pcgcheck::PcgFile file = result();
  EXPECT_EQ(file.records.size(), 502u);
  EXPECT_EQ(file.min[0], -5);
  EXPECT_EQ(file.max[1], 41);
  EXPECT_EQ(file.min[2], 0);
  EXPECT_EQ(source.passes, 3);  // binning, rebuild, binning again
}

TEST_F(ScanIndexer, ARebuiltBoxOfOnePlaceIsWidenedLikeTheFirst) {
  PointSource source;
  source.points = {{3, 4, 5}, {3, 4, 5}};
  source.boxFromPoints = false;  // the header box says (0, 0, 0) to (0, 0, 0)
  ASSERT_EQ(index({&source}), Status::Success);
  pcgcheck::PcgFile file = result();
  // (3, 4, 5) lies outside the header box, and the rebuilt box has no extent, so it is widened and
  // its maximum ends 1 above the points on each axis.
  EXPECT_EQ((std::vector<double>{file.max[0], file.max[1], file.max[2]}), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(file.records.size(), 2u);
}

TEST_F(ScanIndexer, PointsThatLeaveEvenTheRebuiltBoxFailTheRun) {
  PointSource source;
  source.points = cloud(20);
  source.boxFromPoints = false;
  source.max[0] = source.max[1] = source.max[2] = 1;
  // x runs up to 10 in the first pass, outside the box of 0 to 1; the rebuild reads it 100 higher
  // and the next binning pass 200 higher, so the new box misses the points as well.
  source.shiftPerPass = 100;
  EXPECT_EQ(index({&source}), Status::PointOutOfBounds);
  EXPECT_FALSE(exists(dir_.file("out.pcg")));
}

TEST_F(ScanIndexer, AReadThatThrowsIsAFailedRead) {
  PointSource source;
  source.points = cloud(20);
  source.throwsOnRead = true;
  EXPECT_EQ(index({&source}), Status::NoPoints);
  EXPECT_FALSE(exists(dir_.file("out.pcg")));
}

TEST_F(ScanIndexer, ACancelledRunStopsAndDeletesItsOutput) {
  // With -2 the flag is set from the start and binning stops before its first range call. With 70
  // it goes up in the last range call of binning, so the writing step has to notice it.
  for (int cancelAt : {-2, 70}) {
    PointSource source;
    source.points = cloud(50);
    RecordingProgress progress;
    progress.cancelled = cancelAt == -2;
    progress.cancelAtRange = cancelAt;
    EXPECT_EQ(index({&source}, 15, &progress), Status::Cancelled);
    EXPECT_FALSE(exists(dir_.file("out.pcg")));
  }
}

TEST_F(ScanIndexer, ProgressRunsFrom20To70WhileBinningAnd70To100WhileWriting) {
  PointSource source;
  source.points = cloud(2500, 1);
  RecordingProgress progress;
  ASSERT_EQ(index({&source}, 15, &progress), Status::Success);
  pcgcheck::PcgFile file = result();
  // Binning reports every 1000 points: 1000 of 2500 is 40 percent and 2000 is 80, then comes the
  // closing 100. Writing adds cellCount() - 1 calls.
  std::vector<std::string> expected = {"range 20 70", "progress 40", "progress 80", "progress 100", "range 70 100"};
  for (uint64_t k = 1; k < file.cellCount(); ++k)
    expected.push_back("progress " + std::to_string(int(k * 100.0 / file.cellCount())));
  EXPECT_EQ(progress.calls, expected);
}

TEST_F(ScanIndexer, OnlyRequestedAttributesThatTheSourceCarriesAreStored) {
  PointSource source;
  source.points = cloud(30);
  // Mask 1 asks for colour alone, though the source carries all four kinds. The top byte of colour
  // holds the intensity, 4095 stands for no normal, and the low byte is blue, which is 7 in every
  // point of cloud().
  ASSERT_EQ(index({&source}, 1), Status::Success);
  pcgcheck::PcgFile file = result();
  EXPECT_EQ(file.attributeMask, 1);
  for (const auto& r : file.records) {
    EXPECT_EQ(r.colour >> 24, 0u);
    EXPECT_EQ(r.normal, 4095);
    EXPECT_EQ(r.custom, 0);
    EXPECT_EQ(r.colour & 0xff, 7u);
  }
  // A reader with the plain interface delivers colour only, whatever it claims.
  PointSource plain;
  plain.points = cloud(30);
  ASSERT_EQ(index({&plain}, 15, nullptr, true), Status::Success);
  file = result();
  // The mask follows what the header claims, so all kinds are announced even though readPoints
  // leaves intensity and custom at 0 and the normal at (0, 0, 0), which is stored as 4095.
  EXPECT_EQ(file.attributeMask, 0x17);
  for (const auto& r : file.records) {
    EXPECT_EQ(r.colour >> 24, 0u);
    EXPECT_EQ(r.normal, 4095);
    EXPECT_EQ(r.colour & 0xff, 7u);
  }
}

TEST_F(ScanIndexer, SeveralInputsStoreTheUnionOfTheirAttributesAndZeroWhatAnInputLacks) {
  PointSource colours, normals;
  colours.points = cloud(40);
  colours.attributes = 1 | 2;
  normals.points = cloud(40, 5);
  // cloud() gives every point the normal (0, 0, 1), so (1, 0, 0) and a constant custom value show
  // that the stored ones came from this source.
  for (auto& p : normals.points) p.custom = 3, p.normal[0] = 1, p.normal[2] = 0;
  normals.attributes = 4 | 8;
  normals.unit = 9;
  colours.unit = 2.5;
  ASSERT_EQ(index({&colours, &normals}, 15), Status::Success);
  pcgcheck::PcgFile file = result();
  EXPECT_EQ(file.attributeMask, 0x17);
  EXPECT_EQ(file.unitFactor, 2.5);  // of the first input
  ASSERT_EQ(file.records.size(), 80u);
  int fromColours = 0, fromNormals = 0;
  for (const auto& r : file.records) {
    if (r.normal == 4095) {
      ++fromColours;
      EXPECT_EQ(r.colour >> 24, 9u);
      EXPECT_EQ(r.custom, 0);
    } else {
      ++fromNormals;
      EXPECT_EQ(r.normal, normalId(1, 0, 0));
      // The source does deliver a colour, with blue 7, but its header does not claim one, so
      // record() stores 0.
      EXPECT_EQ(r.colour, 0u);
      EXPECT_EQ(r.custom, 3);
    }
  }
  EXPECT_EQ(fromColours, 40);
  EXPECT_EQ(fromNormals, 40);
}

TEST_F(ScanIndexer, TheFileIdIsDrawnAfterTheGeneratorIsSeededWithTheTime) {
  // 2024-01-01 00:00:00 UTC as a file time.
  const uint64_t seconds = 1704067200;
  // File times count steps of 100 ns from 1601, which lies 11644473600 seconds before 1970, with
  // 10000000 steps to the second.
  standin::win::test::useManualClock((seconds + 11644473600ull) * 10000000ull);
  PointSource source;
  source.points = cloud(5);
  Status status = index({&source});
  // Put back before the ASSERT, which would leave the test with the manual clock still in use.
  standin::win::test::useRealClock();
  ASSERT_EQ(status, Status::Success);
  Random15 random{uint32_t(seconds)};
  uint64_t r1 = random.next(), r2 = random.next(), r3 = random.next(), r4 = random.next();
  EXPECT_EQ(result().fileId, r1 << 48 | r2 << 32 | r3 << 16 | r4);
}

TEST_F(ScanIndexer, FailedWritesEndTheRunWithoutAnOutputOrWorkFiles) {
  PointSource source;
  source.points = cloud(600);
  // A pool of a few hundred points: the 600 points are spilled in blocks, a
  // cell's points in several of them.
  setBinningPoolPoints(200);
  struct Case {
    const char* what;
    // The 600 points spill at 20 bytes each, 12000 bytes in all, before the output gets its first
    // byte. A disk that is full after 12010 bytes therefore fails 10 bytes into the output.
    uint64_t diskBytes;  // written before the disk is full
    bool failSpillOpens;
    Status status;
  } cases[] = {
      {"work file cannot be made", UINT64_MAX, true, Status::SpillFileFailed},
      {"work file write fails", 0, false, Status::SpillFileFailed},
      {"header write fails", 600 * 20 + 10, false, Status::OutputNotWritten},
      {"record write fails", 600 * 20 + 30000 + 100, false, Status::OutputNotWritten},
  };
  for (const Case& c : cases) {
    standin::win::test::resetFileFaults();
    if (c.failSpillOpens) {
      standin::win::test::failOpens(standin::win::toWindowsPath(temp_.path()) + u"\\*", 1, ERROR_ACCESS_DENIED);
    }
    if (c.diskBytes != UINT64_MAX) standin::win::test::fillDiskAfter(c.diskBytes);
    EXPECT_EQ(index({&source}), c.status) << c.what;
    EXPECT_FALSE(exists(dir_.file("out.pcg"))) << c.what;
    EXPECT_EQ(temp_.list(), std::vector<std::string>{}) << c.what;
  }
  // Reached after failed cases too, as the loop uses EXPECT, so the pool of 200 points does not
  // carry over into later tests.
  setBinningPoolPoints(0);
}

// 2.1 million points in a corner of a 100 m box: the first grid of 11 x 11 x
// 11 cells puts them all in one cell, so the cells are made smaller by
// cbrt(m) / 80 and the points binned again; the cell stays larger than the
// copy buffer, so it is ordered inside its spill file.
class ClusterReader : public IReader2 {
 public:
  static constexpr int64_t kPoints = 2100000;
  bool open(const WCHAR*) override { return true; }
  void close() override {}
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override {
    for (int axis = 0; axis < 3; ++axis) min[axis] = 0, max[axis] = 100;
    count = kPoints;
    attributes = 0;
    return true;
  }
  // Lays the points on a lattice with a spacing of 1/1024, 128 by 128 to a layer. Point 16513 is 1
  // + 128 + 16384, so it lands one step along each axis. The last point lies in layer 128, at z =
  // 0.125, so no coordinate exceeds 0.125.
  static void at(int64_t i, double& x, double& y, double& z) {
    x = double(i % 128) / 1024, y = double((i / 128) % 128) / 1024, z = double(i / 16384) / 1024;
  }
  bool readFirst(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    // Starts over, so that the second binning pass reads the same points as the first.
    next_ = 0;
    return readNext(x, y, z, r, g, b);
  }
  bool readNext(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b) override {
    if (next_ >= kPoints) return false;
    at(next_++, x, y, z);
    r = g = b = 0;
    return true;
  }
  bool readFirstEx(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& intensity, float&,
                   float&, float&, uint8_t& custom) override {
    intensity = custom = 0;
    return readFirst(x, y, z, r, g, b);
  }
  bool readNextEx(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& intensity, float&,
                  float&, float&, uint8_t& custom) override {
    intensity = custom = 0;
    return readNext(x, y, z, r, g, b);
  }
  double unitFactor() override { return 0; }

 private:
  int64_t next_ = 0;
};

TEST_F(ScanIndexer, ACrowdedCellIsBinnedAgainInSmallerCellsAndOrderedInItsSpillFile) {
  ClusterReader reader;
  IReader* readers[1] = {&reader};
  const WCHAR* inputs[1] = {u"cluster.scan"};
  // The file id is drawn from a generator seeded with the time, so the hash below holds only under
  // a fixed clock.
  standin::win::test::useManualClock((1710000000ull + 11644473600ull) * 10000000ull);
  const Status status = indexWithReaders(inputs, output().c_str(), readers, 1, nullptr, 0);
  standin::win::test::useRealClock();
  ASSERT_EQ(status, Status::Success);
  // The same bytes as an earlier build wrote for this clock.
  EXPECT_EQ(sha256OfFile(dir_.file("out.pcg")), "39f264f1e68a3529da28439deeec27458848f27212572f992e354ab2df099851");
  pcgcheck::PcgFile file = result();
  // cbrt(2100000) / 80 is about 1.6007, so cells of 10 become about 6.247 wide. 100 / 6.247 is a
  // little over 16, which gives 17 cells along the axis, and the whole cluster, 0.125 wide, still
  // falls into cell 0.
  const double cellSize = 10 / (std::cbrt(double(ClusterReader::kPoints)) / 80);
  EXPECT_DOUBLE_EQ(file.cellSize, cellSize);
  EXPECT_EQ(file.cells[0], int32_t(100 / cellSize) + 1);
  EXPECT_EQ(file.counts[0], ClusterReader::kPoints);
  // Every point once: the stored offsets from the centre, compared as sorted lists.
  std::vector<std::tuple<float, float, float>> stored, expected;
  for (const auto& r : file.records) stored.emplace_back(r.x, r.y, r.z);
  for (int64_t i = 0; i < ClusterReader::kPoints; ++i) {
    double x, y, z;
    ClusterReader::at(i, x, y, z);
    // The same subtraction and cast as in the indexer, so the floats match exactly and need no
    // tolerance.
    expected.emplace_back(float(x - file.centre[0]), float(y - file.centre[1]), float(z - file.centre[2]));
  }
  std::sort(stored.begin(), stored.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(stored == expected);
  EXPECT_EQ(temp_.list(), std::vector<std::string>{});
}

}  // namespace
