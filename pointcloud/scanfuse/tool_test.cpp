// The built scanfuse program, run as a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "pointcloud/scanfuse/testcodecs/fixturepoints.h"
#include "pointcloud/scanfuse/testsupport.h"
#include "pointcloud/tools/pcgcheck/pcgcheck.h"
#include "standin/common/text.h"
#include "win/fileapi.h"
#include "win/synchapi.h"

namespace {

namespace fs = std::filesystem;
using namespace scanfuse_test;

// Compared with the standard output character for character, so spacing and line breaks count.
const char* const kUsage =
    "\n   Orvane point cloud indexer tool - import raw scan files to pcg or isd files\n\n"
    "       g           GUID of Semaphore object for communication between Tessaro and scanfuse.exe\n"
    "       p           Path of the codec plugins\n"
    "                   Default path is \"$(scanfuse.exe)\\IndexCodecs\"\n"
    "       o           Output indexed file\n"
    "       i           Input raw scan files\n"
    "                   Allow multiple input files for merging into one PCG or ISD file\n"
    "       RGB         Index with RGB attribute\n"
    "       Intensity   Index with intensity attribute\n"
    "       Normal      Index with normal attribute\n"
    "       Custom      Index with custom attribute\n";

// A PCG file the checker accepts.
pcgcheck::PcgFile validPcg(const std::string& path) {
  // The checks here are non-fatal: after a failure the caller still gets whatever was read and
  // goes on with its own expectations.
  pcgcheck::PcgFile file;
  std::string problem;
  EXPECT_TRUE(pcgcheck::readPcg(path, file, problem)) << path << ": " << problem;
  EXPECT_EQ(pcgcheck::checkPcg(file), std::vector<std::string>{}) << path;
  return file;
}

// Gives each test two separate folders. Outputs and made-up inputs go to dir_, while temp_ is
// handed to the program as TMP, so anything listed in temp_ after a run is a work file left
// behind.
class ScanTool : public ::testing::Test {
 protected:
  ToolRun run(std::vector<std::string> arguments) {
    ToolOptions options;
    options.environment["TMP"] = temp_.path();
    return runScanfuse(arguments, options);
  }
  std::string out(const std::string& name = "out.pcg") const { return dir_.file(name); }
  ScratchDir dir_;
  ScratchDir temp_;
};

TEST_F(ScanTool, WithoutArgumentsItPrintsTheUsageText) {
  ToolRun r = run({});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, kUsage);
}

// Checks the command line rules as a table: options start with - or / in either letter case, a
// second -o, -g or -p fails, and repeated attribute switches are accepted. An unreadable type
// given alone prints "null plugin", but after a good input it gives the same exit code without
// text.
TEST_F(ScanTool, CommandLinesGiveTheirExitCodes) {
  const std::string las = lasSample("100-points.las");
  // No file is created under this upper-case name. The case that passes both spellings expects 100
  // points, not 200, so the program has to treat them as one input.
  const std::string upper = dir_.file("COPY.LAS");
  fs::copy_file(las, dir_.file("copy.las"));
  writeBytes(dir_.file("scan.e57"), {1, 2, 3});
  const std::string folder = dir_.path();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* output;
  } cases[] = {
      {{"-i", las, "-o", out()}, 0, ""},
      {{"/i", las, "/o", out(), "/g", "no-such-semaphore", "/p", folder}, 0, ""},
      {{"-I", las, "-O", out(), "-G", "x", "-P", las}, 0, ""},
      {{"-i", las, "-o", out(), "-RGB", "/RGB", "-Intensity", "/Intensity", "-Normal", "/Normal", "-Custom", "/Custom"},
       0,
       ""},
      {{"-i", dir_.file("copy.las"), "-i", upper, "-o", out()}, 0, ""},
      {{"-o", out()}, 1, "parse fail"},
      {{"-i", las, "-o", out(), "-o", out("b.pcg")}, 1, "parse fail"},
      {{"-i", las, "-o", out(), "/O", out("b.pcg")}, 1, "parse fail"},
      {{"-i", las, "/I", "-o", out()}, 1, "parse fail"},
      {{"-i", las, "-o"}, 1, "parse fail"},
      {{"-i", dir_.file("missing.las"), "-o", out()}, 1, "parse fail"},
      {{"-g", "a", "/g", "b", "-i", las, "-o", out()}, 1, "parse fail"},
      {{"-p", dir_.file("missing-folder"), "-i", las, "-o", out()}, 1, "parse fail"},
      {{"-p", folder, "/P", folder, "-i", las, "-o", out()}, 1, "parse fail"},
      {{"-i", las, "-o", out(), "-colour"}, 1, "parse fail"},
      {{"-i", dir_.file("scan.e57"), "-o", out()}, 3, "null plugin"},
      {{"-i", las, "-i", dir_.file("scan.e57"), "-o", out()}, 3, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.arguments) line += a + " ";
    // The output of the previous case must go first, or the existence check below could pass or
    // fail because of an older run.
    fs::remove(out());
    ToolRun r = run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << line;
    EXPECT_EQ(r.output, c.output) << line;
    // Ties the output to the exit code in both directions: present after 0, absent after anything
    // else.
    EXPECT_EQ(exists(out()), c.exitCode == 0) << line;
    if (c.exitCode == 0) {
      EXPECT_EQ(validPcg(out()).records.size(), 100u) << line;
    }
  }
  EXPECT_EQ(temp_.list(), std::vector<std::string>{});  // spill files vanish
}

// The expected content of a PCG file made from a LAS sample, from a direct
// read of the sample: the box (rebuilt from the points when one lies outside
// the header's), the grid of the sizing rule, and each cell's points as the
// file stores them.
struct Expected {
  // The key of cells is the flattened cell number, and cells without points have no entry.
  double min[3], max[3];
  ExpectedGrid grid;
  std::map<uint64_t, std::vector<std::tuple<float, float, float, uint8_t>>> cells;
};

// Widens a box only when it is a single position on all three axes. A box from (5, 5, 5) to (5, 5,
// 5) becomes one that ends at (6, 6, 6), which gives expectedGrid() a non-zero extent to divide
// by. A box flat on one or two axes stays as it is.
void widenPointBox(double min[3], double max[3]) {
  if (min[0] == max[0] && min[1] == max[1] && min[2] == max[2]) {
    for (int axis = 0; axis < 3; ++axis) max[axis] += 1;
  }
}

// Rebuilds the indexer's result in three steps: settle the box and the count, size the grid from
// them, then assign each point to a cell. The order matters because both the cell numbers and the
// stored coordinates depend on the final box.
Expected expectedFrom(const LasHeader& header, const std::vector<ScanPoint>& points) {
  Expected e;
  for (int axis = 0; axis < 3; ++axis) e.min[axis] = header.min[axis], e.max[axis] = header.max[axis];
  widenPointBox(e.min, e.max);
  bool inside = true;
  for (const ScanPoint& p : points) {
    const double at[3] = {p.x, p.y, p.z};
    // Both limits are inclusive, so a point exactly on the maximum does not force a rebuild.
    for (int axis = 0; axis < 3; ++axis) inside = inside && at[axis] >= e.min[axis] && at[axis] <= e.max[axis];
  }
  // While the header box holds, the grid is sized by the header's count; once the box is rebuilt,
  // the number of points actually read replaces it.
  uint64_t total = header.count;
  if (!inside) {
    // Starts with an inverted box so that the first point sets both limits on each axis.
    for (int axis = 0; axis < 3; ++axis) e.min[axis] = 1e308, e.max[axis] = -1e308;
    for (const ScanPoint& p : points) {
      const double at[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        e.min[axis] = std::min(e.min[axis], at[axis]);
        e.max[axis] = std::max(e.max[axis], at[axis]);
      }
    }
    widenPointBox(e.min, e.max);
    total = points.size();
  }
  e.grid = expectedGrid(e.min, e.max, total);
  for (const ScanPoint& p : points) {
    const double at[3] = {p.x, p.y, p.z};
    int64_t cell[3];
    float stored[3];
    for (int axis = 0; axis < 3; ++axis) {
      double centre = e.min[axis] + (e.max[axis] - e.min[axis]) / 2;
      // Rounding can put a point at the upper edge one past the grid, so the index is limited to
      // the last cell.
      cell[axis] = std::min<int64_t>(e.grid.cells[axis] - 1, int64_t((at[axis] - e.min[axis]) / e.grid.cellSize));
      // The centre is subtracted in double before narrowing to float. Narrowing a large map
      // coordinate first would lose the digits that the comparison needs.
      stored[axis] = float(at[axis] - centre);
    }
    // The x index varies slowest and z fastest. In a grid of 2 x 3 x 4, cell (1, 2, 3) becomes (1
    // * 3 + 2) * 4 + 3 = 23, the last of the 24 cells.
    uint64_t k = (uint64_t(cell[0]) * e.grid.cells[1] + cell[1]) * e.grid.cells[2] + cell[2];
    e.cells[k].emplace_back(stored[0], stored[1], stored[2], p.classification);
  }
  // The order of points within a cell is not part of the expectation, so both sides are sorted
  // before they are compared.
  for (auto& [k, list] : e.cells) std::sort(list.begin(), list.end());
  return e;
}

// Compares each accepted sample cell by cell with a direct read of the same file. Equal sorted
// lists in each cell show that no point is lost, doubled or put in the wrong place.
TEST_F(ScanTool, EverySharedSampleIsIndexedWithEachPointOnceOrRefused) {
  struct Sample {
    const char* name;
    int exitCode;
  } samples[] = {
      {"1.2-with-color.las", 0},
      {"100-points.las", 0},
      {"epsg_4326.las", 0},
      {"extrabytes.las", 0},
      {"perm_1.0_0.las", 0},
      {"perm_1.0_1.las", 0},
      {"perm_1.1_0.las", 0},
      {"perm_1.1_1.las", 0},
      {"perm_1.2_0.las", 0},
      {"perm_1.2_1.las", 0},
      {"perm_1.2_2.las", 0},
      {"perm_1.2_3.las", 0},
      {"simple.las", 0},
      {"no-points.las", 9},           // no point records
      {"perm_1.2-no-points.las", 9},  // the header counts records the file does not hold
      {"test1_4.las", 9},             // point format 6 is not read
  };
  for (const Sample& s : samples) {
    fs::remove(out());
    // The custom attribute carries the classification of a LAS point, so this switch makes the
    // class part of the comparison.
    ToolRun r = run({"-i", lasSample(s.name), "-o", out(), "-Custom"});
    // Stops the test on a wrong exit code, because the steps below would read an output that may
    // not exist.
    ASSERT_EQ(r.exitCode, s.exitCode) << s.name;
    if (s.exitCode != 0) {
      EXPECT_FALSE(exists(out())) << s.name;
      continue;
    }
    LasHeader header;
    std::vector<ScanPoint> points;
    ASSERT_TRUE(readLasDirect(lasSample(s.name), header, points));
    Expected e = expectedFrom(header, points);
    pcgcheck::PcgFile file = validPcg(out());
    EXPECT_EQ(file.records.size(), points.size()) << s.name;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(file.min[axis], e.min[axis]) << s.name;
      EXPECT_EQ(file.max[axis], e.max[axis]) << s.name;
      EXPECT_EQ(file.cells[axis], e.grid.cells[axis]) << s.name << " axis " << axis;
    }
    // The cell size comes from divisions and a cube root, so a few units in the last place are
    // tolerated; the box and cell counts above must match exactly.
    EXPECT_DOUBLE_EQ(file.cellSize, e.grid.cellSize) << s.name;
    for (uint64_t k = 0; k < file.cellCount(); ++k) {
      std::vector<std::tuple<float, float, float, uint8_t>> stored;
      for (const auto& record : file.cellRecords(k)) stored.emplace_back(record.x, record.y, record.z, record.custom);
      std::sort(stored.begin(), stored.end());
      auto it = e.cells.find(k);
      // A cell without expected points is compared with an empty list, so a stray record in it
      // also fails.
      ASSERT_EQ(stored, it == e.cells.end() ? decltype(stored){} : it->second) << s.name << " cell " << k;
    }
  }
}

// The stored mask is the request limited to what the source carries. With all four switches the
// sample gives 0x13 and not 0x17, since LAS points have no normals. Custom is 0x10 in the file,
// unlike kAttributeCustom, which is 8.
TEST_F(ScanTool, AttributeSwitchesChooseWhatIsStored) {
  struct Case {
    std::vector<std::string> switches;
    int32_t mask;
  } cases[] = {
      {{}, 0}, {{"-RGB"}, 1}, {{"/intensity", "-custom"}, 0x12}, {{"-RGB", "-Intensity", "-Normal", "-Custom"}, 0x13}};
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-i", lasSample("1.2-with-color.las"), "-o", out()};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    ASSERT_EQ(run(arguments).exitCode, 0);
    pcgcheck::PcgFile file = validPcg(out());
    EXPECT_EQ(file.attributeMask, c.mask);
    // The low 24 bits hold the colour. The top byte is masked off because it holds the intensity,
    // which may be set without -RGB.
    bool anyColour = std::any_of(file.records.begin(), file.records.end(), [](auto& r) { return r.colour & 0xffffff; });
    EXPECT_EQ(anyColour, (c.mask & 1) != 0);
  }
}

TEST_F(ScanTool, XybScansAreIndexedWithGreyColourAndTheirUnitFactor) {
  std::vector<XybRecord> records;
  // The first record, i = 0, lies at the origin, and the one added below does too. That leaves 299
  // of 301 records.
  for (int i = 0; i < 300; ++i) records.push_back({i * 0.5, (i % 17) * 1.0, (i % 5) * 0.25, uint16_t(i * 6)});
  records.push_back({0, 0, 0, 999});
  writeBytes(dir_.file("scan.xyb"), xybBytes(records));
  ASSERT_EQ(run({"-i", dir_.file("scan.xyb"), "-o", out(), "-RGB"}).exitCode, 0);
  pcgcheck::PcgFile file = validPcg(out());
  EXPECT_EQ(file.records.size(), 299u);  // both records at the origin are skipped
  EXPECT_EQ(file.unitFactor, 3.280839895013124);
  EXPECT_EQ(file.attributeMask, 1);
  for (const auto& r : file.records) {
    uint32_t grey = r.colour & 0xff;
    // Multiplying by 0x010101 repeats the byte in all three channels: 0x40 gives 0x404040. The
    // check therefore demands equal red, green and blue.
    EXPECT_EQ(r.colour & 0xffffff, grey * 0x010101u);
  }
  // A header with a 64-character first line and bare keywords must be refused with code 6 before
  // an output is left.
  writeBytes(dir_.file("bad.xyb"), xybBytes(records, {std::string(64, '#'), "ScanPosition", "Rows", "Cols"}));
  EXPECT_EQ(run({"-i", dir_.file("bad.xyb"), "-o", out("bad.pcg")}).exitCode, 6);
  EXPECT_FALSE(exists(out("bad.pcg")));
}

TEST_F(ScanTool, SeveralInputsGoIntoOneFile) {
  std::vector<XybRecord> records;
  // The points run from x = 1001 to 1050. The box check below expects 1001, so the minimum has to
  // come from this second input and not just from the first.
  for (int i = 1; i <= 50; ++i) records.push_back({1000.0 + i, 2000.0 + i, 10.0, 100});
  writeBytes(dir_.file("scan.xyb"), xybBytes(records));
  ASSERT_EQ(run({"-i", lasSample("simple.las"), "-i", dir_.file("scan.xyb"), "-o", out(), "-RGB"}).exitCode, 0);
  pcgcheck::PcgFile file = validPcg(out());
  EXPECT_EQ(file.records.size(), 1065u + 50u);
  EXPECT_EQ(file.unitFactor, 0);  // of the first input
  EXPECT_EQ(file.min[0], 1001);
}

// Derives damaged files from one good sample and pairs them with unusable output paths. A file cut
// inside a record or with too high a count still gives its whole records, while a cut header or a
// count of zero is refused.
TEST_F(ScanTool, BadInputGivesItsExitCodeAndLeavesNoOutput) {
  std::vector<uint8_t> simple = readBytes(lasSample("simple.las"));
  // 200 bytes end inside the 227-byte header.
  writeBytes(dir_.file("header-cut.las"), std::vector<uint8_t>(simple.begin(), simple.begin() + 200));
  // Keeps the header, ten records of 34 bytes and half of the eleventh, which is why ten points
  // are expected.
  writeBytes(dir_.file("record-cut.las"), std::vector<uint8_t>(simple.begin(), simple.begin() + 227 + 34 * 10 + 17));
  std::vector<uint8_t> absurd = simple;
  // Bytes 107 to 110 hold the point count, so this declares 4294967295 points.
  absurd[107] = absurd[108] = absurd[109] = absurd[110] = 0xff;
  writeBytes(dir_.file("absurd-count.las"), absurd);
  std::vector<uint8_t> zero = simple;
  zero[107] = zero[108] = zero[109] = zero[110] = 0;
  writeBytes(dir_.file("zero-count.las"), zero);
  // A folder that already has the output's name makes it impossible to create the file.
  fs::create_directory(dir_.file("folder.pcg"));
  struct Case {
    std::string input, output;
    int exitCode;
    size_t points;
  } cases[] = {
      {dir_.file("header-cut.las"), out(), 6, 0},
      {dir_.file("record-cut.las"), out(), 0, 10},
      {dir_.file("absurd-count.las"), out(), 0, 1065},
      {dir_.file("zero-count.las"), out(), 9, 0},
      {lasSample("simple.las"), dir_.file("no-folder/out.pcg"), 5, 0},
      {lasSample("simple.las"), dir_.file("folder.pcg"), 5, 0},
  };
  for (const Case& c : cases) {
    fs::remove(out());
    ToolRun r = run({"-i", c.input, "-o", c.output});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.input << " " << c.output;
    if (c.exitCode == 0) {
      EXPECT_EQ(validPcg(c.output).records.size(), c.points) << c.input;
    } else {
      // Tests for a regular file because folder.pcg still exists as a folder after its case.
      EXPECT_FALSE(fs::is_regular_file(c.output)) << c.input;
    }
  }
  // The grid of the absurd count is sized by the records the file holds.
  ASSERT_EQ(run({"-i", dir_.file("absurd-count.las"), "-o", out()}).exitCode, 0);
  ASSERT_EQ(run({"-i", lasSample("simple.las"), "-o", out("simple.pcg")}).exitCode, 0);
  EXPECT_EQ(validPcg(out()).cellCount(), validPcg(out("simple.pcg")).cellCount());
  EXPECT_EQ(temp_.list(), std::vector<std::string>{});
}

TEST_F(ScanTool, AFullDiskWhileWritingGivesExitCode8AndRemovesTheFile) {
  // The fixture's run() has no way to pass a size limit, so the options are built here and must
  // set TMP again for the final check on temp_.
  ToolOptions options;
  options.environment["TMP"] = temp_.path();
  options.fileSizeLimit = 10000;  // each spill file fits; the 25479-byte header of simple.las does not
  ToolRun r = runScanfuse({"-i", lasSample("simple.las"), "-o", out()}, options);
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_FALSE(exists(out()));
  EXPECT_EQ(temp_.list(), std::vector<std::string>{});
}

// The codec delivers its own four points whatever the file holds, so finding those instead of the
// 1065 of the sample proves which reader was used.
TEST_F(ScanTool, ACodecThatClaimsLasIsPreferredOverTheBuiltInReader) {
  ASSERT_EQ(run({"-p", codecFolder("lasfixture"), "-i", lasSample("simple.las"), "-o", out(), "-RGB", "-Intensity",
                 "-Normal", "-Custom"})
                .exitCode,
            0);
  pcgcheck::PcgFile file = validPcg(out());
  ASSERT_EQ(file.records.size(), size_t(scanfuse_fixture::kPointCount));
  // Here the source carries normals, which adds bit 4: 1 + 2 + 4 + 0x10 = 0x17.
  EXPECT_EQ(file.attributeMask, 0x17);
  EXPECT_EQ(file.unitFactor, 0);
  // Records come back in cell order and not in source order, so both sides are collected as
  // multisets, which still count duplicates.
  std::multiset<std::tuple<double, double, double, uint32_t, uint8_t>> stored, expected;
  for (const auto& r : file.records) {
    // Records are stored relative to the centre of the box. The first point has x = 1 and the
    // centre is 4, so -3 is stored and 1 comes back. The fixture coordinates are exact in float,
    // which allows comparison without a tolerance.
    stored.emplace(r.x + file.centre[0], r.y + file.centre[1], r.z + file.centre[2], r.colour, r.custom);
  }
  for (const auto& p : scanfuse_fixture::kPoints) {
    // Intensity is scaled by 256 and cut to a byte: 0.5 gives 128, while 1.0 gives 256 and wraps
    // to 0. The first point's colour word is thus 0x800A141E, with intensity on top, then red,
    // green and blue.
    uint32_t intensity = uint32_t(int(p.intensity * 256) & 0xff);
    expected.emplace(p.x, p.y, p.z, uint32_t(p.blue) | uint32_t(p.green) << 8 | uint32_t(p.red) << 16 | intensity << 24,
                     p.custom);
  }
  EXPECT_EQ(stored, expected);
}

// A codec library that cannot supply a plug-in must not fail the run. The LAS file is still
// indexed, and the .fixture file, which no built-in reader takes, ends with the same result as
// without a codec.
TEST_F(ScanTool, CodecsWithoutAWorkingEntryLeaveTheFilesToTheBuiltInReaders) {
  for (const char* codec : {"noentry", "throwing"}) {
    ASSERT_EQ(run({"-p", codecFolder(codec), "-i", lasSample("simple.las"), "-o", out()}).exitCode, 0) << codec;
    EXPECT_EQ(validPcg(out()).records.size(), 1065u) << codec;
    writeBytes(dir_.file("scan.fixture"), {1});
    ToolRun r = run({"-p", codecFolder(codec), "-i", dir_.file("scan.fixture"), "-o", out("f.pcg")});
    EXPECT_EQ(r.exitCode, 3) << codec;
    EXPECT_EQ(r.output, "null plugin") << codec;
  }
}

// The fixture codec claims the .fixture extension but its open() refuses a path containing
// "unopenable". Code 6 rather than 3 separates a reader that failed from no reader at all.
TEST_F(ScanTool, ACodecReaderThatCannotOpenItsFileGivesExitCode6) {
  writeBytes(dir_.file("unopenable.fixture"), {1});
  EXPECT_EQ(run({"-p", codecFolder("lasfixture"), "-i", dir_.file("unopenable.fixture"), "-o", out()}).exitCode, 6);
  EXPECT_FALSE(exists(out()));
}

// What the host sees: the overall percentage in whole steps, each step a
// release of its semaphore. Sorting the points runs from 20 to 70 (with a
// report after every 1000th point and 100 at the end), writing the cells
// from 70 to 100 (a report per cell in file order).
int expectedReleases(uint64_t points, uint64_t cells) {
  double last = 0;
  int released = 0;
  auto report = [&](double start, double end, double percent) {
    double overall = percent / 100 * (end - start) + start;
    // A step of exactly one percent is not enough. The fraction is dropped when last moves to
    // overall: with 1065 points the first report reaches about 66.95 and releases 66, then the
    // report at 70 releases 3, so sorting gives 69.
    if (overall - last > 1.0) {
      released += int(overall - last);
      last = overall;
    }
  };
  double denominator = points < 2 ? double(cells) : double(points);
  // For 2500 points the reports are 40 and 80 percent of the sorting, overall 40 and 60. They
  // release 40 and 20, and the closing report at 70 adds 10.
  for (uint64_t seen = 1000; seen <= points; seen += 1000) report(20, 70, seen * 100.0 / denominator);
  report(20, 70, 100);
  // The loop ends one cell early, so the overall value stays below 100. For 4 cells the last
  // report is 75 percent of the way from 70 to 100, which is 92.5.
  for (uint64_t k = 1; k < cells; ++k) report(70, 100, k * 100.0 / cells);
  return released;
}

TEST_F(ScanTool, ProgressReachesTheHostAsSemaphoreReleases) {
  for (const char* sample : {"100-points.las", "simple.las"}) {
    // The process id and sample name keep the semaphore apart from those of other test processes
    // and of the other pass of the loop.
    std::string name = "Global\\{scanfuse-progress-" + std::to_string(getpid()) + "-" + sample + "}";
    // Created before the run so that the program finds it by name, and held open afterwards so
    // that the count survives the program's exit. It starts at 0, so each unit counted below is a
    // release made by the run.
    HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 100, standin::fromUtf8(name).c_str());
    ASSERT_NE(semaphore, nullptr);
    ASSERT_EQ(run({"-g", name, "-i", lasSample(sample), "-o", out()}).exitCode, 0);
    int released = 0;
    while (WaitForSingleObject(semaphore, 0) == WAIT_OBJECT_0) ++released;
    CloseHandle(semaphore);
    // The expected number depends on the points and cells of the output, so it is worked out from
    // the file just written.
    pcgcheck::PcgFile file = validPcg(out());
    int expected = expectedReleases(file.records.size(), file.cellCount());
    EXPECT_EQ(released, expected) << sample;
    EXPECT_LE(released, 100) << sample;
    // Dropped fractions and the missing final report may cost a few steps, so a total slightly
    // under 100 is accepted.
    EXPECT_GE(released, 97) << sample;
  }
}

}  // namespace
