/*
 * Checks the command line parser through a fixture that holds two real input files in a scratch
 * folder. Each test passes narrow strings to parse(), which widens them and fills args_, and then
 * looks at the result or at the fields.
 */
#include "pointcloud/scanfuse/commandline.h"

#include <gtest/gtest.h>

#include "pointcloud/scanfuse/testsupport.h"

namespace {

using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

class ScanCommandLine : public ::testing::Test {
 protected:
  // The files must exist because the parser rejects an -i value without file attributes; their
  // content is not read, so one byte will do.
  void SetUp() override {
    writeBytes(dir_.file("a.las"), {1});
    writeBytes(dir_.file("b.xyb"), {1});
  }
  bool parse(std::vector<std::string> arguments) {
    // Starts from fresh arguments, since the parser appends to inputs and rejects options already
    // marked as seen.
    args_ = IndexerArgs{};
    for (const std::string& a : arguments) args_.arguments.push_back(wide(a));
    return parseCommandLine(args_);
  }
  std::string a() const { return dir_.file("a.las"); }
  std::string b() const { return dir_.file("b.xyb"); }
  ScratchDir dir_;
  IndexerArgs args_;
};

TEST_F(ScanCommandLine, ValuesGoToTheirFieldsInEitherSpelling) {
  ASSERT_TRUE(parse({"/g", "{sem}", "-P", dir_.path(), "/O", "out.pcg", "-I", a(), "/i", b()}));
  EXPECT_EQ(args_.semaphoreName, u"{sem}");
  EXPECT_EQ(args_.codecFolder, wide(dir_.path()));
  EXPECT_EQ(args_.outputPath, u"out.pcg");
  EXPECT_EQ(args_.inputs, (std::vector<std::u16string>{wide(a()), wide(b())}));
  EXPECT_EQ(args_.attributeMask(), 0u);
}

TEST_F(ScanCommandLine, TheSameInputInAnotherCaseCountsOnce) {
  // Only a.las was written, so the parse succeeds only if the file lookup ignores case too. The
  // first spelling is kept and the second raises just the option count.
  std::string upper = dir_.file("A.LAS");
  ASSERT_TRUE(parse({"-i", a(), "-i", upper, "-o", "x.pcg"}));
  EXPECT_EQ(args_.inputs.size(), 1u);
  EXPECT_EQ(args_.inputOptions, 2);
}

TEST_F(ScanCommandLine, AttributeSwitchesSetTheirBits) {
  // The last case repeats the RGB switch: switches may recur, and the mask stays 1 + 4 + 8 = 13.
  struct Case {
    std::vector<std::string> switches;
    uint32_t mask;
  } cases[] = {
      {{"/rgb"}, 1},       {{"-RGB"}, 1},
      {{"/Rgb"}, 1},       {{"-intensity"}, 2},
      {{"/Intensity"}, 2}, {{"-NORMAL"}, 4},
      {{"/normal"}, 4},    {{"-Custom"}, 8},
      {{"/CUSTOM"}, 8},    {{"/RGB", "-Normal", "/custom", "-RGB"}, 13},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-i", a(), "-o", "x.pcg"};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    ASSERT_TRUE(parse(arguments)) << c.switches[0];
    EXPECT_EQ(args_.attributeMask(), c.mask) << c.switches[0];
  }
}

TEST_F(ScanCommandLine, RejectedCommandLines) {
  // Beyond the empty list, the cases cover a missing -i or -o, repeated options in both spellings,
  // values that are absent or are options themselves, paths that do not exist, and unknown
  // arguments.
  std::vector<std::vector<std::string>> cases = {
      {},
      {"-o", "x.pcg"},
      {"-i", a()},
      {"-i", a(), "-o", "x.pcg", "-o", "y.pcg"},
      {"-i", a(), "-o", "x.pcg", "/O", "y.pcg"},
      {"-i", "-o", "x.pcg"},
      {"-i", a(), "-o"},
      {"-i", dir_.file("missing.las"), "-o", "x.pcg"},
      {"-g", "s", "-i", a(), "-o", "x.pcg", "/G", "t"},
      {"-g", "-RGB", "-i", a(), "-o", "x.pcg"},
      {"-p", dir_.file("no-such-folder"), "-i", a(), "-o", "x.pcg"},
      {"-p", dir_.path(), "/p", dir_.path(), "-i", a(), "-o", "x.pcg"},
      {"-i", a(), "-o", "x.pcg", "stray"},
      {"-i", a(), "-o", "x.pcg", "--rgb"},
  };
  for (const auto& arguments : cases) {
    std::string line;
    // The joined line only serves to name the failing case.
    for (const auto& s : arguments) line += s + " ";
    EXPECT_FALSE(parse(arguments)) << line;
  }
  EXPECT_TRUE(parse({"-p", a(), "-i", dir_.path(), "-o", "x.pcg"}));  // -p may name a file, -i a folder
}

}  // namespace
