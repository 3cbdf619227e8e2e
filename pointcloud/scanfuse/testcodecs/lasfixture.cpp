// A codec that claims ".las" and ".fixture" and delivers the fixture points
// for every file, whatever it holds. It answers "supports" only while the
// tool's getCurrentPlugin() names the plug-in that asks it, so a run shows
// both that codecs come first and that the export works.
#include <string>

#include "pointcloud/scanfuse/indexerplugin.h"
#include "pointcloud/scanfuse/testcodecs/fixturepoints.h"

using namespace Orvane::PointCloudEngine;
using scanfuse_fixture::kPointCount;
using scanfuse_fixture::kPoints;

extern "C" IIndexerPlugin* getCurrentPlugin() __attribute__((weak));

namespace {

class FixtureReader : public CodecPointReader {
 public:
  bool open(const WCHAR* path) override {
    // A name with "unopenable" in it stands for a file the codec cannot read.
    return std::u16string(path).find(u"unopenable") == std::u16string::npos;
  }
  void close() override {}
  bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) override {
    for (int axis = 0; axis < 3; ++axis) {
      min[axis] = 1e300;
      max[axis] = -1e300;
    }
    for (const auto& p : kPoints) {
      const double at[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        if (at[axis] < min[axis]) min[axis] = at[axis];
        if (at[axis] > max[axis]) max[axis] = at[axis];
      }
    }
    count = kPointCount;
    attributes = 15;
    return true;
  }
  bool readFirst(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& custom, float& intensity,
                 float& nx, float& ny, float& nz) override {
    next_ = 0;
    return readNext(x, y, z, r, g, b, custom, intensity, nx, ny, nz);
  }
  bool readNext(double& x, double& y, double& z, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& custom, float& intensity,
                float& nx, float& ny, float& nz) override {
    if (next_ >= kPointCount) return false;
    const auto& p = kPoints[next_++];
    x = p.x, y = p.y, z = p.z;
    r = p.red, g = p.green, b = p.blue, custom = p.custom;
    intensity = p.intensity;
    nx = p.normal[0], ny = p.normal[1], nz = p.normal[2];
    return true;
  }

 private:
  int next_ = 0;
};

class FixturePlugin : public IIndexerPlugin {
 public:
  const WCHAR* extensions() override { return scanfuse_fixture::kExtensions; }
  CodecPointReader* createReader(const WCHAR*) override { return &reader_; }
  bool supports(const WCHAR* path) override {
    IIndexerPlugin* current = getCurrentPlugin ? getCurrentPlugin() : nullptr;
    if (getCurrentPlugin && (!current || current->extensions() != extensions())) return false;
    std::u16string name(path);
    for (const char16_t* extension : {u".las", u".fixture"}) {
      std::u16string e(extension);
      if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
  }
  void release() override { delete this; }

 private:
  FixtureReader reader_;
};

}  // namespace

extern "C" IIndexerPlugin* getIndexerPlugin() { return new FixturePlugin; }
