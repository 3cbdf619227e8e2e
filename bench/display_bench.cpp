// Faceting a body of about 200 curved faces into shell arrays (the faceter,
// the modeler's mesh manager and the tessellation of every face) against
// OCCT's incremental mesher at the same deflection and angle followed by a
// walk of each face's triangulation. Both report their triangle count. The
// body is checked with OCCT's analyser first: a run on a body that is not a
// valid solid is skipped.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "host/gepoint3d.h"
#include "host/gigeometry.h"
#include "kernel/api.h"
#include "kernel/faceter.h"
#include "solidbridge/facetfce.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/polymesh.h"
#include "standin/kernel/model/body_rep.h"

namespace {

constexpr int kArcs = 200;
constexpr double kDeflection = 0.01;
constexpr double kAngleDegrees = 15;

// A prism over a closed chain of circular arcs: kArcs cylindrical faces and
// two caps. Each arc bulges out by less than half its chord, so it stays in
// its own sector and neighbouring arcs meet only at their ends.
TopoDS_Shape scalloped_prism() {
  BRepBuilderAPI_MakeWire wire;
  for (int i = 0; i < kArcs; ++i) {
    const double a0 = 2 * M_PI * i / kArcs, a1 = 2 * M_PI * (i + 1) / kArcs, am = 0.5 * (a0 + a1);
    gp_Pnt p0(10 * std::cos(a0), 10 * std::sin(a0), 0), p1(10 * std::cos(a1), 10 * std::sin(a1), 0);
    gp_Pnt pm(10.05 * std::cos(am), 10.05 * std::sin(am), 0);
    wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p0, pm, p1).Value()).Edge());
  }
  TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True);
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape();
}

bool validSolid(const TopoDS_Shape& shape) { return BRepCheck_Analyzer(shape).IsValid(); }

void BM_OcctMeshAndTriangulationWalk(benchmark::State& state) {
  if (!validSolid(scalloped_prism())) {
    state.SkipWithError("the body is not a valid solid");
    return;
  }
  // The shape the body's graph is bound to, as the faceter meshes it.
  BODY* body = make_body(scalloped_prism(), false);
  const TopoDS_Shape source = rep_of(body).shape;
  long triangles = 0;
  for (auto _ : state) {
    // A copy without meshes, as the faceter meshes its copy of the body's shape.
    TopoDS_Shape shape = BRepBuilderAPI_Copy(source, false, false).Shape();
    BRepMesh_IncrementalMesh mesh(shape, kDeflection, false, kAngleDegrees * M_PI / 180, false);
    triangles = 0;
    double sum = 0;
    for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
      TopLoc_Location loc;
      Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(x.Current()), loc);
      if (t.IsNull()) continue;
      for (int i = 1; i <= t->NbNodes(); ++i) sum += t->Node(i).X();
      triangles += t->NbTriangles();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  api_del_entity(body);
}

void BM_FacetIntoShellArrays(benchmark::State& state) {
  if (!validSolid(scalloped_prism())) {
    state.SkipWithError("the body is not a valid solid");
    return;
  }
  BODY* body = make_body(scalloped_prism(), false);
  OvDbMeshFaceterSettings settings;
  settings.faceterMeshType = 1;
  settings.faceterDevSurface = kDeflection;
  settings.faceterDevNormal = kAngleDegrees;
  long triangles = 0;
  for (auto _ : state) {
    facetBodyWithSettings(body, settings);
    triangles = 0;
    FaceIterator faces(body);
    while (FACE* face = faces.nextFace()) {
      int count = 0, size = 0;
      OvGePoint3d* points = nullptr;
      int32_t* list = nullptr;
      OvGiVertexData* vertexData = nullptr;
      OvGiEdgeData* edgeData = nullptr;
      int32_t reserved[2];
      getFacePolygons(face, true, nullptr, nullptr, count, points, size, list, vertexData, edgeData, reserved, 0,
                      nullptr);
      for (int k = 0; k < size; k += list[k] + 1) ++triangles;
      facetfce::freeShellArrays(points, list, vertexData, edgeData);
    }
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  api_del_entity(body);
}

}  // namespace

BENCHMARK(BM_OcctMeshAndTriangulationWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FacetIntoShellArrays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
