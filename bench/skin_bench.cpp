// modelerSkinCurves through 10 circular sections of changing radius into a
// solid, against OCCT's section lofter on the same wires.
#include <benchmark/benchmark.h>

#include <BRepOffsetAPI_ThruSections.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <vector>

#include "host/dbloftoptions.h"
#include "kernel/api.h"
#include "solidbridge/modlloft.h"
#include "standin/kernel/model/body_rep.h"

namespace {

// Times lofting a smooth solid through the same stack of circular sections, once with OCCT and
// once with modelerSkinCurves. Each benchmark builds its section bodies before the timed loop and
// deletes them after it, so building the input is not measured.
constexpr int kSections = 10;

// Circles about the z axis at heights 0 .. 9, their radii waving.
std::vector<BODY*> sections() {
  std::vector<BODY*> out;
  for (int i = 0; i < kSections; ++i) {
    EDGE* e = nullptr;
    const double r = 1 + 0.3 * std::sin(i);
    // A ratio of 1 makes the ellipse a circle, and the length of the major axis vector is its
    // radius: i = 2 gives 1 + 0.3 * sin(2), about 1.27.
    api_mk_ed_ellipse(position(0, 0, i), unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 6.283185307179586, e);
    out.push_back(e->owning_body());
  }
  return out;
}

void BM_ThruSectionsOcct(benchmark::State& state) {
  std::vector<BODY*> bodies = sections();
  std::vector<TopoDS_Wire> wires;
  for (BODY* b : bodies) wires.push_back(TopoDS::Wire(TopExp_Explorer(model_shape(b), TopAbs_WIRE).Current()));
  for (auto _ : state) {
    // The first flag asks for a solid, the second turns ruled surfaces off.
    BRepOffsetAPI_ThruSections thru(Standard_True, Standard_False);
    for (const TopoDS_Wire& w : wires) thru.AddWire(w);
    thru.Build();
    benchmark::DoNotOptimize(thru.Shape());
  }
  for (BODY* b : bodies) api_del_entity(b);
}

void BM_ModelerSkinCurves(benchmark::State& state) {
  std::vector<BODY*> bodies = sections();
  OvArray<void*> curves, guides;
  for (BODY* b : bodies) curves.append(b);
  OvDbLoftOptions options;
  for (auto _ : state) {
    BODY* result = nullptr;
    if (modelerSkinCurves(curves, guides, nullptr, true, options, result) != Vorn::eOK) state.SkipWithError("skin");
    state.PauseTiming();
    // Every pass makes a new body, so it is freed here with the clock stopped to keep deletion out
    // of the loft's time.
    api_del_entity(result);
    state.ResumeTiming();
  }
  for (BODY* b : bodies) api_del_entity(b);
}

}  // namespace

BENCHMARK(BM_ThruSectionsOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelerSkinCurves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
