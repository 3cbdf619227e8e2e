// The PCG file of an input, a mask and a clock is fixed byte for byte: each
// run's SHA-256 is compared with the digest of the file an earlier build
// wrote for it. The cases reach every path of binning and ordering: the
// shared samples, a box rebuilt from the points, a flat scan, one point, LAS
// with XYB, and scans whose cells spill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pointcloud/scanfuse/binpool.h"
#include "pointcloud/scanfuse/indexer.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/testsupport.h"
#include "standin/win/testing.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

// Unix time in seconds; the digests hold only for this clock value, so changing it means new
// digests.
constexpr uint64_t kSeconds = 1710000000;

// "status" for a failed run, else "0:" and the output's digest.
struct Expected {
  std::string name;
  std::string result;
};

class IndexDigests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sends the work files to a folder of their own, where run() can check that none is left.
    setenv("TMP", temp_.path().c_str(), 1);
    standin::win::test::resetFileFaults();
  }
  void TearDown() override {
    // The clock and the environment belong to the whole process, so both are put back for the
    // tests that follow.
    standin::win::test::useRealClock();
    unsetenv("TMP");
  }

  // Indexes the files with the built-in readers under a fixed clock.
  std::string run(const std::vector<std::string>& files, uint32_t requested) {
    std::vector<std::u16string> names;
    for (const std::string& f : files) names.push_back(wide(f));
    std::vector<const WCHAR*> inputs;
    // The pointers are taken in a second loop, once names is complete: growing the vector would
    // move the strings and could leave earlier pointers dangling.
    for (const auto& n : names) inputs.push_back(n.c_str());
    // One null slot for each input. Its size is also the only count passed on, so it must match
    // inputs.
    std::vector<IReader*> readers(names.size(), nullptr);
    const std::string out = dir_.file("out.pcg");
    // Adding 11644473600 moves Unix seconds to the FILETIME epoch, and the factor 10000000 turns
    // seconds into its 100 ns ticks.
    standin::win::test::useManualClock((kSeconds + 11644473600ull) * 10000000ull);
    const PointCloudEngineStatus status =
        indexWithReaders(inputs.data(), wide(out).c_str(), readers.data(), readers.size(), nullptr, requested);
    standin::win::test::useRealClock();
    // Applies to failed runs as well: a run must take its work files away whatever its status.
    EXPECT_EQ(temp_.list(), std::vector<std::string>{});
    if (status != PointCloudEngineStatus::Success) {
      EXPECT_FALSE(exists(out));
      return std::to_string(int(status));
    }
    const std::string digest = "0:" + sha256OfFile(out);
    // Removed so that a later failed run does not find this output and trip the check that it left
    // none.
    std::filesystem::remove(out);
    return digest;
  }

  void check(const std::map<std::string, std::string>& actual, const std::vector<Expected>& expected) {
    // Prints rows in the form of the tables below, ready to paste after an intended change of
    // format. It comes before the assertions so that the rows appear even when they fail.
    if (std::getenv("SCANFUSE_PRINT_DIGESTS")) {
      for (const auto& [name, result] : actual) std::printf("      {\"%s\", \"%s\"},\n", name.c_str(), result.c_str());
    }
    // Equal sizes, plus finding every expected name, mean the two sets of names agree. A sample
    // added to the folder without a row here fails at this line.
    ASSERT_EQ(actual.size(), expected.size());
    for (const Expected& e : expected) {
      auto found = actual.find(e.name);
      ASSERT_NE(found, actual.end()) << e.name;
      EXPECT_EQ(found->second, e.result) << e.name;
    }
  }

  // Inputs and output live in dir_ and work files in temp_, so the listing in run() sees nothing
  // but leftovers.
  ScratchDir dir_;
  ScratchDir temp_;
};

TEST_F(IndexDigests, EverySharedSampleGivesItsKeptDigestOrStatus) {
  // Keys are the file name and the requested mask. Several samples share a digest, as their output
  // is the same byte for byte; a bare 5 is the status of a run that fails.
  const std::vector<Expected> expected = {
      {"1.2-with-color.las/0", "0:ca027a4c57ec0b4bce44ad40fedc11b3e1f0be9a44d13eec1f70dbe197d76226"},
      {"1.2-with-color.las/15", "0:fde3ffbdf60774ef1c03f4eebd286a9d366ea7fbb8615a5b90fbff32208de26b"},
      {"100-points.las/0", "0:fb046515c9dd46dcb25f2f6dac58f4c2bfb20fd24b0589bb10111d95844c8764"},
      {"100-points.las/15", "0:cbaa40c7d6068ec65b8a02454f45d956d9a3d8f060821fa09a6f8da44849662c"},
      {"epsg_4326.las/0", "0:03528be1eb5c5b455bc0ada12fc1030a4d59a43b30dda14e2f7f836f12391770"},
      {"epsg_4326.las/15", "0:cc9563035a35f7449f03c42c99e1208170e6bfd5a4ddacfca66db9b07c912fd9"},
      {"extrabytes.las/0", "0:ca027a4c57ec0b4bce44ad40fedc11b3e1f0be9a44d13eec1f70dbe197d76226"},
      {"extrabytes.las/15", "0:fde3ffbdf60774ef1c03f4eebd286a9d366ea7fbb8615a5b90fbff32208de26b"},
      {"no-points.las/0", "5"},
      {"no-points.las/15", "5"},
      {"perm_1.0_0.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.0_0.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.0_1.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.0_1.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.1_0.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.1_0.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.1_1.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.1_1.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.2-no-points.las/0", "5"},
      {"perm_1.2-no-points.las/15", "5"},
      {"perm_1.2_0.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.2_0.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.2_1.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.2_1.las/15", "0:fdc90f4d48525ac84f37eec35b4685b4ab62e2203b069e321430f355b05c59e3"},
      {"perm_1.2_2.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.2_2.las/15", "0:f76c29cdaa0720db403555e94de33d9dff62ccf3fefaf323774bd168baf78637"},
      {"perm_1.2_3.las/0", "0:f0f33064c0ea821e1c41eaf8daeec843ea4bc98842c6143b6507ca5d38a2d2b2"},
      {"perm_1.2_3.las/15", "0:f76c29cdaa0720db403555e94de33d9dff62ccf3fefaf323774bd168baf78637"},
      {"simple.las/0", "0:ca027a4c57ec0b4bce44ad40fedc11b3e1f0be9a44d13eec1f70dbe197d76226"},
      {"simple.las/15", "0:fde3ffbdf60774ef1c03f4eebd286a9d366ea7fbb8615a5b90fbff32208de26b"},
      {"test1_4.las/0", "5"},
      {"test1_4.las/15", "5"},
  };
  std::map<std::string, std::string> actual;
  // The directory comes in no fixed order; the map sorts the results and check() looks them up by
  // name.
  for (const auto& entry : std::filesystem::directory_iterator(lasSample(""))) {
    if (entry.path().extension() != ".las") continue;
    const std::string name = entry.path().filename().string();
    // Each sample runs with no attributes requested and with all four, 1 + 2 + 4 + 8 = 15.
    for (uint32_t mask : {0u, 15u}) actual[name + "/" + std::to_string(mask)] = run({entry.path().string()}, mask);
  }
  check(actual, expected);
}

// A scan of `count` points from a seeded generator, `spread` units on each
// axis (z times `flat`), 2 cm records.
LasFile generatedScan(int count, uint32_t seed, int32_t spread, int32_t flat = 1) {
  LasFile las;
  // The kept digests rest on the exact sequence of draws, so adding, removing or reordering a call
  // to random changes every later point.
  Random15 random(seed);
  for (int i = 0; i < count; ++i) {
    const bool dense = i % 3 != 0;
    // Two points in three fall in a corner a fortieth of the spread wide. For a spread of 50000
    // that is 1250 steps, while a cell of a tenth of the spread is 5000, so about 13333 of 20000
    // points crowd into one cell.
    const int32_t range = dense ? spread / 40 : spread;
    // Braces fix the order of the draws as x, y, z; function arguments would leave it to the
    // compiler. A flat scan draws nothing for z, which also shifts the draws after it, and flat is
    // only compared with 0.
    LasPoint p{int32_t(random.below(uint64_t(range))), int32_t(random.below(uint64_t(range))),
               flat == 0 ? 500 : int32_t(random.below(uint64_t(range)))};
    p.intensity = uint16_t(random.next());
    p.classification = uint8_t(i % 32);
    // The casts wrap modulo 65536: at i = 5958 red would be 65538 and becomes 2.
    p.red = uint16_t(i * 11), p.green = uint16_t(i * 5), p.blue = uint16_t(i * 3);
    las.points.push_back(p);
  }
  las.scale[0] = las.scale[1] = las.scale[2] = 0.02;
  return las;
}

TEST_F(IndexDigests, GeneratedScansOfEachPathGiveTheirKeptDigests) {
  const std::vector<Expected> expected = {
      {"flat/15", "0:53ab3f3226175816edbee41edd37af5b6b2d2059c4140a84d44561e2edf0a1b0"},
      {"las-with-xyb/15", "0:97bc8e73ecf31bac45bafde476b2a51451cd99f84edb1381b11406f8ff80d4ad"},
      {"one/15", "0:67e0d12256c5bc574896dde3fceba4a71f4455002fd45e3feb492e6d8f5c7db8"},
      {"outside/3", "0:58aaf92c2061491e99acd3c69c85d1e39f2670535c09c19f250ddcfece5c56a6"},
      {"spilling/0", "0:bb5f22106af6f933be7368964b248b91953ac565f22e179ce7141c1a55c8e82b"},
      {"spilling/15", "0:90dc12e8f6489eafc82a283f318c2a46dd2d43cef7326fa32f9a0959ddf016ca"},
  };
  writeBytes(dir_.file("spilling.las"), generatedScan(20000, 21, 50000).bytes());
  writeBytes(dir_.file("flat.las"), generatedScan(5000, 22, 30000, 0).bytes());
  // A lone point has a box without extent, the case that widenDegenerateBox handles.
  LasFile one;
  one.points.push_back({1234, -567, 89});
  writeBytes(dir_.file("one.las"), one.bytes());
  // The header's box misses points, so the box is rebuilt from the points.
  LasFile outside = generatedScan(3000, 23, 20000);
  // The maximum set by hand is 100, while coordinates below 20000 steps of 0.02 reach almost 400.
  outside.boundsFromPoints = false;
  outside.max[0] = outside.max[1] = outside.max[2] = 100;
  writeBytes(dir_.file("outside.las"), outside.bytes());
  std::vector<XybRecord> records;
  Random15 random(24);
  // The braces keep the four draws of a record in order, and the differing divisors give each axis
  // its own spread.
  for (int i = 0; i < 4000; ++i)
    records.push_back({random.next() / 50.0, random.next() / 70.0, random.next() / 90.0, uint16_t(random.next())});
  writeBytes(dir_.file("scan.xyb"), xybBytes(records));

  // With the default pool nothing spills; with 300 points the cells' points
  // are spread over many blocks of the work file.
  for (size_t pool : {size_t(0), size_t(300)}) {
    SCOPED_TRACE(pool);
    setBinningPoolPoints(pool);
    // A new map for each pool size, so that a result from the first pass cannot stand in for one
    // of the second.
    std::map<std::string, std::string> actual;
    actual["spilling/15"] = run({dir_.file("spilling.las")}, 15);
    actual["spilling/0"] = run({dir_.file("spilling.las")}, 0);
    actual["flat/15"] = run({dir_.file("flat.las")}, 15);
    actual["one/15"] = run({dir_.file("one.las")}, 15);
    actual["outside/3"] = run({dir_.file("outside.las")}, 3);
    // Two inputs of different formats go into one run and one output file.
    actual["las-with-xyb/15"] = run({dir_.file("spilling.las"), dir_.file("scan.xyb")}, 15);
    check(actual, expected);
  }
  // The pool size outlives the test, so it is set back to the default. A failed assertion in
  // check() returns only from check(), so this line is still reached.
  setBinningPoolPoints(0);
}

}  // namespace
