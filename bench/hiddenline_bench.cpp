// A flattened hidden-line view of 50 placed instances of a body of 30 faces
// (a prism over a star of 14 teeth), against OCCT's hidden-line removal with
// its shape builder on the same 50 moved shapes. Both report the number of
// edges they give.
#include <benchmark/benchmark.h>

#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "bench/star_prism.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/ovarray.h"
#include "solidbridge/hiddenline_views.h"
#include "standin/kernel/model/body_rep.h"

namespace {

// Times two ways of drawing one star prism repeated on a flat grid, seen along the same direction.
// The OCCT run builds a fresh algorithm in each iteration, so adding the shapes counts towards its
// time, while the modeler run builds its body and placements once, before the loop. Both take
// their positions from offsetOf and must keep sharing it and kView for the times to be comparable.
constexpr int kInstances = 50;
const gp_Dir kView(1, -2, 3);

// Ten instances to a row, 25 apart, by integer division: i = 37 gives column 7, row 3, so (175,
// 75, 0).
gp_Vec offsetOf(int i) { return gp_Vec(25.0 * (i % 10), 25.0 * (i / 10), 0); }

// The explorer reaches an edge once for every parent that holds it, so shared edges count more
// than once. A null shape, which an empty category gives, counts as zero.
int edgesIn(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next()) ++n;
  return n;
}

void BM_OcctHiddenLinesAndShapes(benchmark::State& state) {
  const TopoDS_Shape prism = star_prism(14);
  int edges = 0;
  for (auto _ : state) {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (int i = 0; i < kInstances; ++i) {
      gp_Trsf t;
      t.SetTranslation(offsetOf(i));
      algo->Add(prism.Moved(TopLoc_Location(t)));
    }
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp::Origin(), kView)));
    // Update computes the projected outlines that Hide then sorts into visible and hidden parts,
    // so this order must stay.
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape shapes(algo);
    edges = edgesIn(shapes.VCompound()) + edgesIn(shapes.HCompound()) + edgesIn(shapes.OutLineVCompound()) +
            edgesIn(shapes.OutLineHCompound());
    benchmark::DoNotOptimize(edges);
  }
  state.counters["edges"] = edges;
}

void BM_FlattenPlacedInstances(benchmark::State& state) {
  BODY* body = make_body(star_prism(14), false);
  OvArray<void*> bodies;
  bodies.append(body);
  OvArray<int> counts;
  // One body with a count of 50 stands for all the instances, so placements must hold exactly that
  // many matrices.
  counts.append(kInstances);
  OvArray<OvGeMatrix3d> placements;
  for (int i = 0; i < kInstances; ++i) {
    const gp_Vec v = offsetOf(i);
    placements.append(OvGeMatrix3d::translation(OvGeVector3d(v.X(), v.Y(), v.Z())));
  }
  OvGePlane plane(OvGePoint3d(0, 0, 0), OvGeVector3d(kView.X(), kView.Y(), kView.Z()));
  OvGeVector3d view(kView.X(), kView.Y(), kView.Z());
  OvArray<OvDbEntity*> visible, hidden;
  OvArray<int> unused;
  int edges = 0;
  for (auto _ : state) {
    modelerFlattenAhl(nullptr, bodies, counts, placements, view, false, true, false, plane, visible, hidden, unused,
                      nullptr);
    edges = visible.length() + hidden.length();
  }
  state.counters["edges"] = edges;
  // The entities in both arrays are freed here, after their lengths have been read.
  for (OvDbEntity* e : visible) delete e;
  for (OvDbEntity* e : hidden) delete e;
  body->lose();
}

}  // namespace

BENCHMARK(BM_OcctHiddenLinesAndShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenPlacedInstances)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
