// OvBrMesh2d::generate of a plate with a 30 x 30 grid of round holes (906
// faces) under a default mesh control, against OCCT's incremental mesher with
// the same deflection and angle on a copy of the same shape (the faceter
// meshes a copy too). The counter "per_occt" of the generation run is how
// many OCCT meshings one generation costs; "nodes" counts the nodes each side
// makes (the generation's once per element, OCCT's once per face).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "bench/topowalk_bench_support.h"
#include "topowalk/public/brmesh.h"

namespace {

constexpr int kHolesPerSide = 30;
constexpr double kPitch = 2, kRadius = 0.5, kThickness = 2;

// 6 outer faces and one cylindrical wall per hole.
TopoDS_Shape perforatedPlate() {
  const double side = kHolesPerSide * kPitch;
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(side, 0, 0), gp_Pnt(side, side, 0), gp_Pnt(0, side, 0),
                                     Standard_True);
  BRepBuilderAPI_MakeFace face(outline.Wire(), Standard_True);
  for (int i = 0; i < kHolesPerSide; ++i)
    for (int j = 0; j < kHolesPerSide; ++j) {
      gp_Circ circle(gp_Ax2(gp_Pnt((i + 0.5) * kPitch, (j + 0.5) * kPitch, 0), gp_Dir(0, 0, 1)), kRadius);
      TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
      face.Add(TopoDS::Wire(hole.Reversed()));
    }
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, kThickness)).Shape();
}

const TopoDS_Shape& plate() {
  static const TopoDS_Shape shape = perforatedPlate();
  return shape;
}

// The deflection and angle a default control gives the faceter: 5% of the
// largest extent, 15 degrees.
constexpr double kDeflection = 0.05 * kHolesPerSide * kPitch;
constexpr double kAngle = 15 * M_PI / 180;

// Meshes a copy of the plate as the faceter does; returns the node count.
long meshOcct() {
  BRepBuilderAPI_Copy copier(plate(), false, false);
  TopoDS_Shape copy = copier.Shape();
  BRepMesh_IncrementalMesh mesher(copy, kDeflection, false, kAngle, false);
  long nodes = 0;
  for (TopExp_Explorer f(copy, TopAbs_FACE); f.More(); f.Next()) {
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(f.Current()), loc);
    if (!tri.IsNull()) nodes += tri->NbNodes();
  }
  return nodes;
}

long generate(const OvBrBrep& brep) {
  OvBrMesh2d mesh;
  if (mesh.generate(OvBrMesh2dFilter(&brep, OvBrMesh2dControl())) != OvBr::eOk) return -1;
  OvBrMesh2dData* data = nullptr;
  mesh.get(data);
  return data != nullptr ? data->points.length() : -1;
}

int faceCount(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) ++n;
  return n;
}

void BM_IncrementalMeshOcct(benchmark::State& state) {
  long nodes = 0;
  for (auto _ : state) nodes = meshOcct();
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["faces"] = faceCount(plate());
}

void BM_Mesh2dGenerate(benchmark::State& state) {
  topowalk_bench::BareBrep bound(plate(), state);
  long nodes = 0;
  for (auto _ : state) nodes = generate(bound.brep());
  if (nodes < 0) state.SkipWithError("generation failed");
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["faces"] = faceCount(plate());
  const double ours = topowalk_bench::secondsOf([&] { generate(bound.brep()); });
  const double theirs = topowalk_bench::secondsOf([&] { meshOcct(); });
  state.counters["per_occt"] = theirs > 0 ? ours / theirs : 0;
}

}  // namespace

BENCHMARK(BM_IncrementalMeshOcct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh2dGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
