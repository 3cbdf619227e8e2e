// The PCG file written for an input, an attribute mask and a clock (which
// seeds the file id and the level-of-detail draws) is fixed byte for byte:
// each run is compared with a file written by an earlier build and kept in
// fixtures/. SCANFUSE_UPDATE_FIXTURES=1 rewrites the kept files instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pointcloud/scanfuse/indexer.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/testsupport.h"
#include "standin/win/testing.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

// A clustered scan: most points in a small corner, so that some cells hold
// many more points than their memory buffer and spill.
LasFile clusteredScan(int count, uint32_t seed) {
  LasFile las;
  Random15 random(seed);
  for (int i = 0; i < count; ++i) {
    const bool dense = i % 4 != 0;
    const int32_t range = dense ? 400 : 20000;
    LasPoint p{int32_t(random.below(uint64_t(range))), int32_t(random.below(uint64_t(range))),
               int32_t(random.below(uint64_t(range / 2)))};
    p.intensity = uint16_t(random.next());
    p.classification = uint8_t(i % 32);
    p.red = uint16_t(i * 7), p.green = uint16_t(i * 13), p.blue = uint16_t(i * 29);
    las.points.push_back(p);
  }
  return las;
}

std::vector<XybRecord> xybScan(int count) {
  Random15 random(3);
  std::vector<XybRecord> records;
  for (int i = 0; i < count; ++i)
    records.push_back({random.next() / 100.0, random.next() / 100.0, random.next() / 300.0, uint16_t(random.next())});
  return records;
}

struct Case {
  const char* name;                 // fixture file name without extension
  std::vector<std::string> inputs;  // shared samples, or files written below
  uint32_t requested;
  uint64_t seconds;  // the clock at the run
};

class PcgFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TMP", temp_.path().c_str(), 1);
    standin::win::test::resetFileFaults();
    writeBytes(dir_.file("clustered.las"), clusteredScan(6000, 11).bytes());
    writeBytes(dir_.file("sparse.las"), clusteredScan(700, 5).bytes());
    writeBytes(dir_.file("scan.xyb"), xybBytes(xybScan(900)));
  }
  void TearDown() override {
    standin::win::test::useRealClock();
    unsetenv("TMP");
  }
  std::string input(const std::string& name) const {
    return name.find('/') == std::string::npos ? dir_.file(name) : lasSample(name.substr(name.find('/') + 1));
  }

  ScratchDir dir_;
  ScratchDir temp_;
};

TEST_F(PcgFixtures, EachInputGivesTheKeptFileByteForByte) {
  const Case cases[] = {
      {"simple", {"shared/simple.las"}, 15, 1704067200},
      {"with-color-rgb", {"shared/1.2-with-color.las"}, 1, 1700000000},
      {"points100-intensity", {"shared/100-points.las"}, 2, 1600000000},
      {"clustered", {"clustered.las"}, 15, 1704067201},
      {"xyb", {"scan.xyb"}, 15, 1500000000},
      {"two-inputs", {"sparse.las", "scan.xyb"}, 3, 1704067202},
  };
  const bool update = std::getenv("SCANFUSE_UPDATE_FIXTURES") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> names;
    for (const std::string& in : c.inputs) names.push_back(wide(input(in)));
    std::vector<const WCHAR*> inputs;
    std::vector<IReader*> readers(names.size(), nullptr);
    for (const auto& n : names) inputs.push_back(n.c_str());
    const std::u16string output = wide(dir_.file("out.pcg"));
    standin::win::test::useManualClock((c.seconds + 11644473600ull) * 10000000ull);
    const PointCloudEngineStatus status =
        indexWithReaders(inputs.data(), output.c_str(), readers.data(), readers.size(), nullptr, c.requested);
    standin::win::test::useRealClock();
    ASSERT_EQ(status, PointCloudEngineStatus::Success);
    const std::string kept = sourceDir() + "/pointcloud/scanfuse/fixtures/" + c.name + ".pcg";
    if (update) writeBytes(kept, readBytes(dir_.file("out.pcg")));
    ASSERT_TRUE(exists(kept));
    const std::vector<uint8_t> written = readBytes(dir_.file("out.pcg")), expected = readBytes(kept);
    ASSERT_EQ(written.size(), expected.size());
    size_t first = 0;
    while (first < written.size() && written[first] == expected[first]) ++first;
    EXPECT_EQ(first, written.size()) << "first differing byte";
  }
  EXPECT_EQ(temp_.list(), std::vector<std::string>{});
}

}  // namespace
