// The ISD paths of the tool: the engine's wrapper imports and merges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "pointcloud/scanfuse/testsupport.h"
#include "pointcloud/scanfuse/toolrun.h"
#include "standin/pcengine/testing.h"

namespace {

namespace fs = std::filesystem;
using namespace scanfuse_test;
namespace engine = standin::pcengine::test;

class ScanIsdOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool asks the system for the temporary folder, and TMP steers that answer to temp_.
    setenv("TMP", temp_.path().c_str(), 1);
    engine::resetEngine();
    // Each file holds the first letter of its own name, so an entry of an ISD shows which input it
    // came from: "a" means a.las.
    for (const char* name : {"a.las", "b.las", "c.xyb"}) writeBytes(dir_.file(name), {uint8_t(name[0])});
    writeBytes(dir_.file("d.e57"), {1});
  }
  void TearDown() override {
    engine::resetEngine();
    unsetenv("TMP");
  }
  int tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"scanfuse", "-p", dir_.path()});
    std::vector<std::u16string> wideArguments;
    for (const auto& a : arguments) wideArguments.push_back(wide(a));
    std::vector<WCHAR*> argv;
    // Pointers are taken in a second loop, once wideArguments has stopped growing; a push_back
    // that reallocates would leave earlier ones dangling.
    for (auto& a : wideArguments) argv.push_back(a.data());
    return wmain(int(argv.size()), argv.data());
  }
  std::vector<std::string> temporaryFiles() const { return temp_.list(); }
  ScratchDir dir_;
  ScratchDir temp_;
};

TEST_F(ScanIsdOutput, OneInputIsImportedStraightIntoTheOutput) {
  // The upper-case extension checks that an ISD output is recognised whatever its case.
  std::string output = dir_.file("OUT.ISD");
  ASSERT_EQ(tool({"-i", dir_.file("a.las"), "-o", output}), 0);
  auto calls = engine::calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "importFile");
  EXPECT_EQ(calls[0].inputs, std::vector<std::u16string>{wide(dir_.file("a.las"))});
  EXPECT_EQ(calls[0].output, wide(output));
  std::vector<engine::IsdContent> entries;
  ASSERT_TRUE(engine::readIsd(wide(output), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].data, "a");
  EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
}

TEST_F(ScanIsdOutput, TheEnginesResultIsTheExitCode) {
  engine::failImport(1, 8);
  EXPECT_EQ(tool({"-i", dir_.file("a.las"), "-o", dir_.file("out.isd")}), 8);
  // No plugin takes d.e57, so the run ends with 3 before the engine is reached and the call count
  // stays at 1.
  EXPECT_EQ(tool({"-i", dir_.file("d.e57"), "-o", dir_.file("out.isd")}), 3);
  EXPECT_EQ(engine::calls().size(), 1u);
}

TEST_F(ScanIsdOutput, SeveralInputsAreImportedIntoTemporaryFilesAndMerged) {
  std::string output = dir_.file("all.isd");
  ASSERT_EQ(tool({"-i", dir_.file("a.las"), "-i", dir_.file("b.las"), "-i", dir_.file("c.xyb"), "-o", output}), 0);
  auto calls = engine::calls();
  ASSERT_EQ(calls.size(), 4u);
  ASSERT_EQ(calls[3].function, "mergeFiles");
  ASSERT_EQ(calls[3].inputs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The merge must get the import outputs in the order of the inputs, since that order decides
    // the order of the merged entries.
    EXPECT_EQ(calls[i].output, calls[3].inputs[i]);
    // The system's name ends in ".tmp" and the tool appends ".isd", which gives these eight
    // characters.
    EXPECT_EQ(calls[i].output.substr(calls[i].output.size() - 8), u".tmp.isd");
  }
  std::vector<engine::IsdContent> entries;
  ASSERT_TRUE(engine::readIsd(wide(output), entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].data, "c");
  // The temporary ISD files are deleted; the empty names the system made stay.
  std::vector<std::string> left = temporaryFiles();
  ASSERT_EQ(left.size(), 3u);
  for (const std::string& name : left) {
    // The system uses just the first three characters of the prefix "KWBX".
    EXPECT_EQ(name.substr(0, 3), "KWB");
    EXPECT_EQ(fs::file_size(temp_.file(name)), 0u);
  }
}

TEST_F(ScanIsdOutput, AFailedImportStopsBeforeTheMergeAndRemovesTheTemporaryFiles) {
  engine::failImport(2, 6);
  std::string output = dir_.file("all.isd");
  EXPECT_EQ(tool({"-i", dir_.file("a.las"), "-i", dir_.file("b.las"), "-i", dir_.file("c.xyb"), "-o", output}), 6);
  auto calls = engine::calls();
  // The second import fails, so c.xyb is not imported and no merge is called.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].function, "importFile");
  EXPECT_FALSE(exists(output));
  for (const std::string& name : temporaryFiles()) EXPECT_EQ(name.find(".isd"), std::string::npos) << name;
  // Two names, not three: the loop ends before a name is requested for the third input.
  EXPECT_EQ(temporaryFiles().size(), 2u);
}

TEST_F(ScanIsdOutput, AnInputWithoutAPluginEndsTheRunAndRemovesTheTemporaryFiles) {
  // The first input is already imported when the lookup for the second fails, so there is a
  // temporary ISD to remove.
  EXPECT_EQ(tool({"-i", dir_.file("a.las"), "-i", dir_.file("d.e57"), "-o", dir_.file("all.isd")}), 3);
  EXPECT_EQ(engine::calls().size(), 1u);
  for (const std::string& name : temporaryFiles()) EXPECT_EQ(name.find(".isd"), std::string::npos) << name;
}

}  // namespace
