// Polygons for the tests of the whole-polygon operations, filing and drawing.
#pragma once

#include "host/dbhatch.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/module.h"
#include "multiloop/mpolygon.h"
#include "multiloop/tests/fixtures.h"
#include "win/libloader.h"

// Loads the English resource library into the module's state for the
// scope (the module's entry does this when the host loads it).
class ModuleResources {
 public:
  ModuleResources() {
    mLoaded = LoadLibraryExW(u"multiloopENURes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    multiloop::moduleGlobals().resources = mLoaded;
  }
  ~ModuleResources() {
    multiloop::moduleGlobals().resources = nullptr;
    if (mLoaded != nullptr) FreeLibrary(mLoaded);
  }
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;
  bool loaded() const { return mLoaded != nullptr; }

 private:
  HINSTANCE mLoaded = nullptr;
};

// A polygon with the square (x0, y0)-(x0+10, y0+10) in the hatch and a square
// that crosses its edge, kept outside the hatch.
inline void addCrossingPair(OvDbMPolygon& poly, double x0 = 0, double y0 = 0) {
  poly.appendMPolygonLoop(square(x0, y0, 10), zeros(5), true);
  poly.appendMPolygonLoop(square(x0 + 8, y0 + 2, 4), zeros(5), false);
  poly.balanceDisplay();
}

// Every loop of a polygon with the offset vector added.
struct PolygonLoops {
  explicit PolygonLoops(const OvDbMPolygon& poly) {
    for (int i = 0; i < poly.numMPolygonLoops(); ++i) {
      OvGePoint2dArray v;
      OvGeDoubleArray b;
      poly.getMPolygonLoopAt(i, v, b);
      vertices.push_back(v);
      bulges.push_back(b);
    }
  }
  std::vector<OvGePoint2dArray> vertices;
  std::vector<OvGeDoubleArray> bulges;
};
