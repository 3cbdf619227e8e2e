// The PCG checker finds each kind of damage in a file the indexer wrote.
#include "pointcloud/tools/pcgcheck/pcgcheck.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "pointcloud/scanfuse/indexer.h"
#include "pointcloud/scanfuse/lodgeometry.h"
#include "pointcloud/scanfuse/testsupport.h"

namespace {

using namespace scanfuse_test;
using Orvane::PointCloudEngine::PointCloudEngineStatus;

// The type given at the call sets how many bytes are overwritten: poke<int32_t>(b, 3, 5) changes
// bytes 3 to 6. Copying bytewise also allows offsets that are not aligned for T. The caller must
// keep the range inside the vector.
template <class T>
void poke(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Indexes a small scan before each test and keeps the result twice: as raw bytes to be damaged,
// and parsed, so that tests can work out where a table entry or record lies.
class PcgCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2000 points in one corner cell and one far away, so that a cell holds
    // many points over several sub-cells.
    LasFile las;
    // The factors share no divisor with 100, so each coordinate takes all values from 0 to 99 and
    // the pattern repeats after 100 points. The 2000 points thus lie on 100 positions, 20 on each.
    for (int i = 0; i < 2000; ++i) {
      las.points.push_back({(i * 37) % 100, (i * 53) % 100, (i * 71) % 100, uint16_t(i), uint8_t(i % 32), 1, 2, 3});
    }
    // This point stretches the bounds, which leaves empty cells between the two occupied ones.
    las.points.push_back({10000, 10000, 10000});
    writeBytes(dir_.file("scan.las"), las.bytes());
    // ASSERT is used here because the later steps read the file this call writes.
    ASSERT_EQ(Orvane::PointCloudEngine::indexWithBuiltInReader(wide(dir_.file("scan.las")).c_str(),
                                                               wide(dir_.file("good.pcg")).c_str(), nullptr, 15),
              PointCloudEngineStatus::Success);
    good_ = readBytes(dir_.file("good.pcg"));
    std::string problem;
    ASSERT_TRUE(pcgcheck::readPcg(dir_.file("good.pcg"), file_, problem));
    n_ = file_.cellCount();
  }

  // The problems of the good file changed by `damage`.
  std::vector<std::string> problemsAfter(const std::function<void(std::vector<uint8_t>&)>& damage) {
    // The damage is done to a copy, so the cases do not add up and their order does not matter.
    std::vector<uint8_t> bytes = good_;
    damage(bytes);
    writeBytes(dir_.file("bad.pcg"), bytes);
    return pcgcheck::checkPcg(dir_.file("bad.pcg"));
  }
  // Records are 20 bytes long, and the index counts within the cell's own run. Record 3 of cell 0
  // thus starts 60 bytes after that cell's offset.
  size_t recordAt(uint64_t cell, size_t index) const { return size_t(file_.offsets[cell]) + 20 * index; }
  // The counts begin here, after the fixed fields. With n cells the offsets follow at 111 + 4n,
  // the densities at 111 + 12n and the attribute mask, after an 8-byte field, at 119 + 16n.
  size_t tables() const { return 111; }

  ScratchDir dir_;
  std::vector<uint8_t> good_;
  pcgcheck::PcgFile file_;
  uint64_t n_ = 0;
};

// Looks through the whole list, since one damage can break several rules and the expected problem
// need not come first.
bool mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems) {
    if (p.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(PcgCheck, AFileTheIndexerWroteIsValid) {
  EXPECT_EQ(pcgcheck::checkPcg(dir_.file("good.pcg")), std::vector<std::string>{});
  EXPECT_EQ(file_.records.size(), 2001u);
  EXPECT_EQ(file_.counts[0], 2000);
}

TEST_F(PcgCheck, EachKindOfDamageIsNamed) {
  // The first two points of cell 0 in different sub-cells, and a later point
  // in the first one's sub-cell.
  const auto run = file_.cellRecords(0);
  // The sub-cell grid is rebuilt from the cell's lower corner and size, so that the test can tell
  // which records share a sub-cell.
  double lower[3];
  for (int axis = 0; axis < 3; ++axis) {
    lower[axis] = Orvane::PointCloudEngine::cellLowerCorner(0, file_.cellSize, file_.min[axis], file_.centre[axis]);
  }
  const Orvane::PointCloudEngine::LodFrame frame(lower, file_.cellSize);
  const int firstSubCell = frame.subCellIndex(run[0].x, run[0].y, run[0].z);
  size_t sameSubCell = 0;
  // Searches from the end of the run, where records behind the leading one-per-sub-cell part are
  // found first. Index 0 means that nothing was found, which the assertion below also rules out.
  for (size_t i = run.size() - 1; i > 1 && !sameSubCell; --i) {
    if (frame.subCellIndex(run[i].x, run[i].y, run[i].z) == firstSubCell) sameSubCell = i;
  }
  ASSERT_GT(sameSubCell, 10u);
  // Cell 1 is the next one along z after the crowded corner cell; the density case needs a cell
  // without points.
  const uint64_t emptyCell = 1;
  ASSERT_EQ(file_.counts[emptyCell], 0);

  // Each case pairs a message with a change meant to cause it. The plain numbers are byte offsets:
  // 3 is the version, 7 the reserved field, 67 the x centre and 103 the cell size. Lowering the
  // first count by one makes the next run appear to start 20 bytes too late. The mask value 0x13
  // stands for colour, intensity and custom, so 0x03 leaves out custom and 0x12 leaves out colour.
  struct Case {
    const char* problem;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"file does not start with the magic \"PCG\"", [](auto& b) { b[1] = 'X'; }},
      {"version is not 4", [](auto& b) { poke<int32_t>(b, 3, 5); }},
      {"reserved field after the version is not 0", [](auto& b) { poke<int32_t>(b, 7, 1); }},
      {"centre is not the middle of the bounds", [](auto& b) { poke<double>(b, 67, 1.25); }},
      {"cells along an axis are not trunc(extent / cellSize) + 1", [](auto& b) { poke<double>(b, 103, 2.5); }},
      {"cell size is not a positive finite number", [](auto& b) { poke<double>(b, 103, -1.0); }},
      {"first cell does not start right after the header",
       [&](auto& b) { poke<int64_t>(b, tables() + 4 * n_, file_.offsets[0] + 20); }},
      {"cell run does not follow the previous run", [&](auto& b) { poke<int32_t>(b, tables(), file_.counts[0] - 1); }},
      {"empty cell has a density other than 0",
       [&](auto& b) { poke<float>(b, tables() + 12 * n_ + 4 * emptyCell, 0.5f); }},
      {"cell with points has no positive density", [&](auto& b) { poke<float>(b, tables() + 12 * n_, 0.0f); }},
      {"attribute mask has bits beside colour, intensity, normal, custom",
       [&](auto& b) { poke<int32_t>(b, 119 + 16 * n_, 0x13 | 0x40); }},
      {"point carries a custom value the attribute mask leaves out",
       [&](auto& b) { poke<int32_t>(b, 119 + 16 * n_, 0x03); }},
      {"point carries colour the attribute mask leaves out", [&](auto& b) { poke<int32_t>(b, 119 + 16 * n_, 0x12); }},
      {"point carries a normal the attribute mask leaves out",
       [&](auto& b) { poke<uint16_t>(b, recordAt(0, 3) + 16, 7); }},
      {"the three fields after the attribute mask are not 0", [&](auto& b) { poke<int32_t>(b, 127 + 16 * n_, 9); }},
      {"padding byte of a point is not 0", [&](auto& b) { b[recordAt(0, 5) + 19] = 1; }},
      {"point lies outside its cell", [&](auto& b) { poke<float>(b, recordAt(0, 7), 1e6f); }},
      {"cell run does not begin with one point from each occupied sub-cell",
       [&](auto& b) {
         // Swaps record 1 with the later one from record 0's sub-cell. The points themselves stay
         // valid, but the run now opens with two points from one sub-cell.
         std::vector<uint8_t> second(b.begin() + recordAt(0, 1), b.begin() + recordAt(0, 2));
         std::memcpy(b.data() + recordAt(0, 1), b.data() + recordAt(0, sameSubCell), 20);
         std::memcpy(b.data() + recordAt(0, sameSubCell), second.data(), 20);
       }},
      {"file does not end where the last cell run ends", [](auto& b) { b.resize(b.size() - 20); }},
      {"file is shorter than its header with the cell tables", [](auto& b) { b.resize(200); }},
      {"file is shorter than the 135-byte header", [](auto& b) { b.resize(134); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = problemsAfter(c.damage);
    EXPECT_TRUE(mentions(problems, c.problem)) << c.problem << "; found: " << (problems.empty() ? "" : problems[0]);
  }
}

TEST_F(PcgCheck, AFileOfAnotherKindIsNamedNotAPcgFile) {
  // Text, long enough for the header, and a header whose magic is wrong and
  // whose cell counts are not positive: the magic is what is reported.
  const std::string text(400, 'a');
  std::vector<uint8_t> header(good_.begin(), good_.end());
  header[0] = 'X';
  // Offset 91 holds the number of cells along x, so this header is wrong in two ways at once.
  poke<int32_t>(header, 91, 0);
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>(text.begin(), text.end()), header, std::vector<uint8_t>{'P', 'C'}}) {
    writeBytes(dir_.file("other.pcg"), bytes);
    pcgcheck::PcgFile file;
    std::string problem;
    EXPECT_FALSE(pcgcheck::readPcg(dir_.file("other.pcg"), file, problem));
    // The whole message is compared, for the two-byte file as well: the magic is reported before
    // the missing length.
    EXPECT_EQ(problem, "file does not start with the magic \"PCG\": not a PCG file") << bytes.size();
  }
}

TEST_F(PcgCheck, TheToolExitsWithTheVerdictAndNamesTheProblems) {
  // Cutting 20 bytes removes exactly one record, so the header and tables stay whole while the
  // last run ends too early.
  writeBytes(dir_.file("bad.pcg"), std::vector<uint8_t>(good_.begin(), good_.end() - 20));
  auto tool = [&](const std::string& file, std::string& output) {
    // The quotes keep a path with spaces together as one argument for the shell that popen starts.
    std::string command = binaryDir() + "/bin/pcgcheck '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    output.clear();
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    // pclose returns a wait status, not the exit code, so it has to be unpacked; a tool ended by a
    // signal gives -1.
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  EXPECT_EQ(tool("--help", output), 0);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(output.rfind("usage: pcgcheck FILE.pcg...", 0), 0u) << output;
  EXPECT_EQ(tool(dir_.file("good.pcg"), output), 0);
  EXPECT_NE(output.find("valid PCG layout, " + std::to_string(n_) + " cells, 2001 points"), std::string::npos)
      << output;
  EXPECT_EQ(tool(dir_.file("bad.pcg"), output), 1);
  EXPECT_NE(output.find("file does not end where the last cell run ends"), std::string::npos) << output;
}

}  // namespace
