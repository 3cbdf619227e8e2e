// modelerSweepEntity of a circle along a cubic spline path, against OCCT's
// pipe shell on the same shapes (the profile's wire along the path's wire,
// mitred, made solid). The modeler's sweep is timed as the host runs it,
// with the result checked for self-intersection, and with that check off.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <cmath>
#include <vector>

#include "bench/cubic_edges.h"
#include "host/dbsweepoptions.h"
#include "kernel/api.h"
#include "solidbridge/modlsweepentity.h"
#include "standin/kernel/model/body_rep.h"

namespace {

constexpr int kControlPoints = 12;
constexpr double kRadius = 0.3;

// A wavy path rising along z, and a circle across its start.
struct Shapes {
  EDGE* path = nullptr;
  EDGE* circle = nullptr;
  Shapes() {
    std::vector<position> pts;
    for (int i = 0; i < kControlPoints; ++i) pts.emplace_back(2 * std::sin(0.5 * i), 1.5 * std::cos(0.4 * i), 1.2 * i);
    path = clampedCubicEdge(pts);
    double t0 = 0, t1 = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(bound_shape(path), t0, t1);
    gp_Pnt start;
    gp_Vec tangent;
    c->D1(t0, start, tangent);
    const gp_Vec across = tangent.Crossed(gp_Vec(1, 0, 0)).Normalized() * kRadius;
    api_mk_ed_ellipse(position(start.X(), start.Y(), start.Z()), unit_vector(tangent.X(), tangent.Y(), tangent.Z()),
                      vector(across.X(), across.Y(), across.Z()), 1, 0, 6.283185307179586, circle);
  }
  ~Shapes() {
    api_del_entity(path);
    api_del_entity(circle);
  }
};

void BM_SweepCircleAlongSplineOcct(benchmark::State& state) {
  Shapes s;
  const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(bound_shape(s.path)).Wire();
  const TopoDS_Wire profile = BRepBuilderAPI_MakeWire(bound_shape(s.circle)).Wire();
  for (auto _ : state) {
    BRepOffsetAPI_MakePipeShell pipe(spine);
    pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
    pipe.Add(profile);
    pipe.Build();
    if (!pipe.IsDone() || !pipe.MakeSolid()) state.SkipWithError("pipe");
    benchmark::DoNotOptimize(pipe.Shape());
  }
}

void sweepModeler(benchmark::State& state, bool checked) {
  Shapes s;
  OvDbSweepOptions options;
  options.setCheckIntersections(checked);
  OvDbSweepData data;  // no reference vector: the kernel's own frame
  for (auto _ : state) {
    BODY* result = nullptr;
    if (modelerSweepEntity(s.circle, s.path, OvGeVector3d(), data, true, options, result) != Vorn::eOK)
      state.SkipWithError("sweep");
    benchmark::DoNotOptimize(result);
    api_del_entity(result);
  }
}
void BM_SweepCircleAlongSplineModeler(benchmark::State& state) { sweepModeler(state, true); }
void BM_SweepCircleAlongSplineModelerUnchecked(benchmark::State& state) { sweepModeler(state, false); }

}  // namespace

BENCHMARK(BM_SweepCircleAlongSplineOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepCircleAlongSplineModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepCircleAlongSplineModelerUnchecked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
