// modelerSweepEntity of a circle along a cubic spline path, against OCCT's
// pipe shell on the same shapes (the profile's wire along the path's wire,
// mitred, made solid). The modeler's sweep is timed as the host runs it,
// with the result checked for self-intersection, and with that check off.
// And the kernel's drafted sweep of a 20-edge star along a path of 10 arcs,
// against OCCT's pipe shell through the same offset sections placed
// directly.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <cmath>
#include <vector>

#include "bench/cubic_edges.h"
#include "host/dbsweepoptions.h"
#include "kernel/api.h"
#include "kernel/sweep_options.h"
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

constexpr double kDraft = 0.02;
// Sections of the drafted sweep: the kernel's one per 7.5 degrees of the
// path's turning, at even lengths.
constexpr int kDraftSections = 31;

// Ten arcs of radius 3 in z = 0, each turning a quarter of a right angle,
// alternately left and right, from the origin along x; and a star of ten
// points (20 edges) about the start, across the path.
struct DraftShapes {
  TopoDS_Wire spine, star;
  BODY* path = nullptr;
  BODY* profile = nullptr;
  DraftShapes() {
    BRepBuilderAPI_MakeWire path_wire;
    gp_Pnt p(0, 0, 0);
    gp_Vec t(1, 0, 0);
    for (int i = 0; i < 10; ++i) {
      const double turn = (i % 2 ? -1 : 1) * M_PI / 8;
      const gp_Vec side = gp_Vec(0, 0, 1).Crossed(t) * (turn > 0 ? 3 : -3);
      const gp_Pnt centre = p.Translated(side);
      gp_Pnt q = p;
      q.Rotate(gp_Ax1(centre, gp::DZ()), turn);
      path_wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p, t, q).Value()).Edge());
      t.Rotate(gp_Ax1(gp::Origin(), gp::DZ()), turn);
      p = q;
    }
    spine = path_wire.Wire();
    BRepBuilderAPI_MakePolygon poly;
    for (int i = 0; i < 20; ++i) {
      const double a = M_PI * i / 10, r = i % 2 ? 0.3 : 0.5;
      poly.Add(gp_Pnt(0, r * std::cos(a), r * std::sin(a)));
    }
    poly.Close();
    star = poly.Wire();
    path = make_body(spine, false);
    profile = make_body(star, false);
  }
  ~DraftShapes() {
    api_del_entity(path);
    api_del_entity(profile);
  }
};

void BM_DraftedSweepOcct(benchmark::State& state) {
  DraftShapes s;
  for (auto _ : state) {
    // The star offset in its plane for each length covered, moved along the
    // path's frame (tangent and the plane's normal), through one pipe.
    BRepAdaptor_CompCurve c(s.spine);
    const double length = GCPnts_AbscissaPoint::Length(c);
    const gp_Ax3 start(gp::Origin(), gp::DX(), gp::DZ());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(s.star, Standard_True).Face();
    BRepOffsetAPI_MakePipeShell pipe(s.spine);
    pipe.SetMode(Standard_False);
    for (int i = 0; i < kDraftSections; ++i) {
      const double at = length * i / (kDraftSections - 1);
      TopoDS_Wire section = s.star;
      if (i > 0) {
        BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
        offset.Perform(at * std::tan(kDraft));
        section = TopoDS::Wire(TopExp_Explorer(offset.Shape(), TopAbs_WIRE).Current());
      }
      gp_Pnt p;
      gp_Vec t;
      c.D1(GCPnts_AbscissaPoint(c, at, c.FirstParameter()).Parameter(), p, t);
      gp_Trsf move;
      move.SetDisplacement(start, gp_Ax3(p, gp_Dir(t), gp::DZ()));
      pipe.Add(TopoDS::Wire(BRepBuilderAPI_Transform(section, move, Standard_True).Shape()), Standard_False,
               Standard_False);
    }
    pipe.Build();
    if (!pipe.IsDone() || !pipe.MakeSolid()) state.SkipWithError("pipe");
    benchmark::DoNotOptimize(pipe.Shape());
  }
}

void BM_DraftedSweepKernel(benchmark::State& state) {
  DraftShapes s;
  sweep_options o;
  o.set_draft_angle(kDraft);
  o.set_check_intersections(0);
  for (auto _ : state) {
    BODY* result = nullptr;
    const outcome r = api_sweep_with_options(s.profile->wire(), s.path, &o, result);
    if (!r.ok()) state.SkipWithError("sweep");
    benchmark::DoNotOptimize(result);
    api_del_entity(result);
  }
}

}  // namespace

BENCHMARK(BM_DraftedSweepOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DraftedSweepKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepCircleAlongSplineOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepCircleAlongSplineModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepCircleAlongSplineModelerUnchecked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
