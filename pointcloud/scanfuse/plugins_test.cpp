/*
 * Checks how plug-ins are matched to paths and how a codec's reader is wrapped. The plug-in tests
 * build their own PluginList from fixture libraries, so the process's list stays untouched and the
 * export can be tested against it. The reader tests put a scripted codec reader behind CodecReader
 * and compare what comes out with what the script supplies.
 */
#include "pointcloud/scanfuse/plugins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "pointcloud/scanfuse/codecreader.h"
#include "pointcloud/scanfuse/testcodecs/fixturepoints.h"
#include "pointcloud/scanfuse/testsupport.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvane::PointCloudEngine;
using namespace scanfuse_test;

TEST(ScanPlugins, BuiltInsSupportTheirExtensionsIgnoringCase) {
  struct Case {
    const char16_t* path;
    bool las, xyb;
  } cases[] = {
      {u"C:\\scans\\a.las", true, false}, {u"a.LAS", true, false},        {u"\\\\srv\\s\\b.Xyb", false, true},
      {u"a.las.bak", false, false},       {u"noextension", false, false}, {u"dir.las\\file", false, false},
  };
  LASImporter las;
  XYBImporter xyb;
  for (const Case& c : cases) {
    EXPECT_EQ(las.supports(c.path), c.las);
    EXPECT_EQ(xyb.supports(c.path), c.xyb);
  }
  EXPECT_EQ(las.createReader(u".las"), nullptr);
  InternalPlugin several(u".e57;.PTS;;.ptx");
  EXPECT_TRUE(several.supports(u"x.pts"));
  EXPECT_TRUE(several.supports(u"x.ptx"));
  // The extension here is a lone dot, which equals no entry, the empty one included.
  EXPECT_FALSE(several.supports(u"x."));
  EXPECT_EQ(std::u16string(several.extensions()), u".e57;.PTS;;.ptx");
}

TEST(ScanPlugins, ACodecThatClaimsLasComesBeforeTheBuiltInReader) {
  PluginList list;
  list.buildOnce(wide(codecFolder("lasfixture")).c_str());
  list.buildOnce(u"ignored the second time");
  // One codec and two built-ins; a second build that was not ignored would add the built-ins
  // again.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.current(), nullptr);
  IIndexerPlugin* found = list.find(u"scan.las");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(list.current(), found);
  EXPECT_EQ(std::u16string(found->extensions()), scanfuse_fixture::kExtensions);
  // A built-in returns null here, so a reader proves that the codec was found.
  EXPECT_NE(found->createReader(u".las"), nullptr);
  IIndexerPlugin* xyb = list.find(u"scan.xyb");
  ASSERT_NE(xyb, nullptr);
  EXPECT_EQ(std::u16string(xyb->extensions()), u".xyb");
  EXPECT_EQ(list.find(u"scan.e57"), nullptr);
  EXPECT_EQ(list.current(), nullptr);
}

TEST(ScanPlugins, CodecsWithoutAWorkingEntrySupportNothing) {
  ScratchDir dir;
  for (const char* codec : {"noentry", "throwing"}) {
    fs::copy_file(codecFolder(codec) + "/PointCloudCodec." + codec + ".dll",
                  dir.file(std::string("PointCloudCodec.") + codec + ".dll"));
  }
  // Each of the next three must stay out of the list for its own reason: this one matches the name
  // but is no library, the next is a directory, and the last is a real codec under a name outside
  // the pattern.
  writeBytes(dir.file("PointCloudCodec.junk.dll"), {'n', 'o', 't', ' ', 'E', 'L', 'F'});
  fs::create_directory(dir.file("PointCloudCodec.folder.dll"));
  fs::copy_file(codecFolder("lasfixture") + "/PointCloudCodec.lasfixture.dll", dir.file("OtherName.dll"));
  // Declared after the scratch folder, so it is destroyed first and frees the libraries while the
  // folder object still exists.
  PluginList list;
  list.loadCodecs(wide(dir.path()).c_str());
  ASSERT_EQ(list.size(), 2u);  // the two libraries that load and match the name
  EXPECT_EQ(list.find(u"scan.las"), nullptr);
  list.addBuiltIns();
  IIndexerPlugin* found = list.find(u"scan.las");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::u16string(found->extensions()), u".las");
}

// Holds only while no test in the same process searches the process's list.
TEST(ScanPlugins, TheExportNamesNoPluginBeforeAnySearch) { EXPECT_EQ(getCurrentPlugin(), nullptr); }

// A codec reader that records what it is asked.
class RecordingCodecReader : public CodecPointReader {
 public:
  bool open(const WCHAR*) override { return opens; }
  void close() override { ++closes; }
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override {
    min[0] = min[1] = min[2] = -1;
    max[0] = max[1] = max[2] = 1;
    count = 1;
    attributes = 14;
    // False although the values are filled in, to show that the wrapper's answer does not depend
    // on this one.
    return false;
  }
  bool readFirst(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& custom, float& value,
                 float& nx, float& ny, float& nz) override {
    x = 1, y = 2, z = 3, r = 4, g = 5, b = 6, custom = 7;
    value = intensity;
    nx = 0, ny = 1, nz = 0;
    return true;
  }
  bool readNext(double&, double&, double&, uint8_t&, uint8_t&, uint8_t&, uint8_t&, float&, float&, float&,
                float&) override {
    return false;
  }
  bool opens = true;
  int closes = 0;
  float intensity = 0;
};

TEST(ScanCodecReader, IntensityBecomesItsScaledLowByte) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int byte;
  } cases[] = {{0.5f, 128}, {0.999f, 255}, {1.0f, 0}, {1.5f, 128}, {-1.0f / 256, 255}, {0.0f, 0}, {nan, 0}, {1e30f, 0}};
  for (const Case& c : cases) EXPECT_EQ(CodecReader::intensityByte(c.value), c.byte) << c.value;
}

TEST(ScanCodecReader, ForwardsToTheCodecsReader) {
  RecordingCodecReader codec;
  CodecReader reader(&codec);
  codec.intensity = 0.25f;
  double min[3], max[3];
  uint64_t count = 0;
  int32_t attributes = 0;
  EXPECT_TRUE(reader.open(u"x"));
  EXPECT_TRUE(reader.getInfo(min, max, count, attributes));  // true whatever the codec answers
  EXPECT_EQ(attributes, 14);
  double x, y, z;
  uint8_t r, g, b, intensity, custom;
  float nx, ny, nz;
  ASSERT_TRUE(reader.readFirstEx(x, y, z, r, g, b, intensity, nx, ny, nz, custom));
  // 0.25 * 256 = 64.
  EXPECT_EQ(intensity, 64);
  EXPECT_EQ(custom, 7);
  EXPECT_EQ(ny, 1);
  EXPECT_FALSE(reader.readNext(x, y, z, r, g, b));
  EXPECT_EQ(reader.unitFactor(), 0);
  codec.opens = false;
  EXPECT_FALSE(reader.open(u"x"));
  EXPECT_EQ(codec.closes, 1);  // a failed open closes the codec's reader
}

}  // namespace
