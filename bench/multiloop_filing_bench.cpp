// Filing, extents and line intersection of a polygon of 100,000 vertices in
// 1,000 loops (a grid of 100-gons), against the embedded hatch's own filing
// and extents of the same loops. The vertices counter gives the rate per
// vertex; the ratio is the polygon's time over the hatch's for the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <type_traits>

#include "host/dbextents.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/rxclass.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/module.h"
#include "multiloop/mpolygon.h"
#include "standin/host/db/testing_db.h"
#include "win/libloader.h"

namespace {

using standin::host::test::DxfTextFiler;
using standin::host::test::MemoryDwgFiler;

// One iteration covers kVertices vertices, 1,000 x 100 = 100,000, and the rate counter below is
// computed from this number.
constexpr int kLoops = 1000;
constexpr int kVerticesPerLoop = 100;
constexpr int kVertices = kLoops * kVerticesPerLoop;

// A polygon record written field by field: 1,000 disjoint 100-gons in the
// hatch, read back through the polygon's own reader.
OvDbMPolygon& polygon() {
  // Built on the first call and then shared by every benchmark here, never deleted. Callers ask
  // for it before their timed loops, so building it is not measured.
  static OvDbMPolygon* const poly = [] {
    OvDbMPolygon::rxInit();
    ovrxBuildClassHierarchy();
    multiloop::moduleGlobals().resources = LoadLibraryExW(u"multiloopENURes.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    auto* made = new OvDbMPolygon();
    MemoryDwgFiler filer;
    // The qualified call bypasses the virtual override and writes only the base entity's part. The
    // fields after it must keep the order and types that dwgInFields reads below.
    made->OvDbEntity::dwgOutFields(&filer);
    filer.writeInt16(1);
    // Six values in the order integer, integer, double, double, integer, double; the condition
    // groups as (i == 2 || i == 3 || i == 5) before the choice.
    for (int i = 0; i < 6; ++i) i == 2 || i == 3 || i == 5 ? filer.writeDouble(0) : filer.writeUInt32(0);
    filer.writeUInt32(0);
    filer.writeString(u"");
    filer.writeDouble(0);
    filer.writeVector3d(OvGeVector3d::kZAxis);
    filer.writeString(u"SOLID");
    filer.writeBool(true);
    filer.writeInt32(kLoops);
    // The square root of 1,000 is about 31.6, so side is 32: 31 full rows and a last row of 8
    // loops.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kLoops))));
    for (int l = 0; l < kLoops; ++l) {
      filer.writeBool(false);
      filer.writeBoolean(0);
      filer.writeInt32(kVerticesPerLoop);
      // Loop 33 is column 1, row 1, centred at (10, 10). Centres are 10 apart and the radius is 4,
      // which leaves a gap of 2 between neighbours and keeps the loops disjoint.
      const double cx = (l % side) * 10.0, cy = (l / side) * 10.0;
      for (int k = 0; k < kVerticesPerLoop; ++k) {
        // k stops at 99, or 356.4 degrees, so the first vertex is not repeated at the end.
        const double a = 2 * M_PI * k / kVerticesPerLoop;
        filer.writePoint2d(OvGePoint2d(cx + 4 * std::cos(a), cy + 4 * std::sin(a)));
      }
    }
    filer.writeInt16(1);
    OvCmColor().dwgOut(&filer);
    filer.writeVector2d(OvGeVector2d(0, 0));
    filer.writeInt32(0);
    filer.rewind();
    made->dwgInFields(&filer);
    return made;
  }();
  return *poly;
}

void vertices(benchmark::State& state) {
  // The library multiplies the value by the iteration count and divides by the measured time: 10
  // iterations in 0.5 s give 2,000,000 vertices per second.
  state.counters["vertices"] = benchmark::Counter(kVertices, benchmark::Counter::kIsIterationInvariantRate);
}

// One record written by the entity, through a new filer each time.
template <class Filer>
void write(benchmark::State& state, const OvDbEntity& entity) {
  for (auto _ : state) {
    Filer filer;
    // Only the branch matching Filer is instantiated, so each filer type needs to fit just its own
    // call.
    if constexpr (std::is_same_v<Filer, MemoryDwgFiler>) {
      benchmark::DoNotOptimize(entity.dwgOutFields(&filer));
    } else {
      benchmark::DoNotOptimize(entity.dxfOutFields(&filer));
    }
  }
  vertices(state);
}

void BM_PolygonDwgWrite(benchmark::State& state) { write<MemoryDwgFiler>(state, polygon()); }
void BM_HatchDwgWrite(benchmark::State& state) { write<MemoryDwgFiler>(state, *polygon().hatch()); }
void BM_PolygonDxfWrite(benchmark::State& state) { write<DxfTextFiler>(state, polygon()); }
void BM_HatchDxfWrite(benchmark::State& state) { write<DxfTextFiler>(state, *polygon().hatch()); }

template <class Entity>
void dwgRead(benchmark::State& state, const OvDbEntity& source) {
  MemoryDwgFiler filer;
  source.dwgOutFields(&filer);
  // The same entity is read into on each pass, so from the second pass on it already holds the
  // record.
  Entity back;
  for (auto _ : state) {
    filer.rewind();
    benchmark::DoNotOptimize(back.dwgInFields(&filer));
  }
  vertices(state);
}

void BM_PolygonDwgRead(benchmark::State& state) { dwgRead<OvDbMPolygon>(state, polygon()); }
void BM_HatchDwgRead(benchmark::State& state) { dwgRead<OvDbHatch>(state, *polygon().hatch()); }

template <class Entity>
void dxfRead(benchmark::State& state, const OvDbEntity& source) {
  DxfTextFiler writer;
  // Written with dxfOut, not dxfOutFields, so the text starts with the object's name; nextObject
  // consumes that before dxfInFields runs.
  source.dxfOut(&writer);
  const std::string text = writer.text();
  Entity back;
  for (auto _ : state) {
    // A new reader starts at the beginning of the text, so its construction and the name read are
    // part of the time.
    DxfTextFiler reader(text);
    OvString name;
    reader.nextObject(name);
    benchmark::DoNotOptimize(back.dxfInFields(&reader));
  }
  vertices(state);
}

void BM_PolygonDxfRead(benchmark::State& state) { dxfRead<OvDbMPolygon>(state, polygon()); }
void BM_HatchDxfRead(benchmark::State& state) { dxfRead<OvDbHatch>(state, *polygon().hatch()); }

void extents(benchmark::State& state, const OvDbEntity& entity) {
  for (auto _ : state) {
    OvDbExtents box;
    benchmark::DoNotOptimize(entity.getGeomExtents(box));
  }
  vertices(state);
}

void BM_PolygonExtents(benchmark::State& state) { extents(state, polygon()); }
void BM_HatchExtents(benchmark::State& state) { extents(state, *polygon().hatch()); }

void BM_PolygonIntersectLine(benchmark::State& state) {
  OvDbMPolygon& poly = polygon();
  // At y = 0.5 the line passes through the 32 loops of the first row, which span x from -4 to 314,
  // and crosses each twice, 64 crossings in all. The next row starts at y = 6 and is missed.
  OvDbLine line(OvGePoint3d(-10, 0.5, 0), OvGePoint3d(400, 0.5, 0));
  for (auto _ : state) {
    OvGePoint3dArray points;
    benchmark::DoNotOptimize(poly.intersectWith(&line, OvDb::kOnBothOperands, points));
  }
  vertices(state);
}

}  // namespace

BENCHMARK(BM_PolygonDwgWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDwgWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonDwgRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDwgRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonDxfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDxfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonDxfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchDxfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonExtents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchExtents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonIntersectLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
