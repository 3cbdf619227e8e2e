#include "fuzz/multiloop_reading.h"

#include <cstdlib>

#include "host/rxclass.h"
#include "multiloop/module.h"
#include "multiloop/mpolygon.h"
#include "standin/host/db/hatch/testing_hatch.h"
#include "win/libloader.h"

namespace fuzz {

void startMultiloop() {
  static const bool started = [] {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    HINSTANCE resources = LoadLibraryExW(u"multiloopENURes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (resources == nullptr) std::abort();
    multiloop::moduleGlobals().resources = resources;
    // A dense pattern is refused after ten thousand lines, not a million:
    // each input stays quick and the refusal is still reached.
    standin::host::test::setHatchLineLimit(10000);
    return true;
  }();
  (void)started;
}

}  // namespace fuzz
