// Walking every face, loop, edge and vertex of a plate with 2,500 square
// holes (10,006 faces) through the public topology traversers, against
// TopExp_Explorer over the same shape. The ratio of the two is reported as
// the counter "per_occt" of the traverser run (how many OCCT walks one
// traverser walk costs).
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "bench/topowalk_bench_support.h"
#include "topowalk/public/brtraverser.h"

namespace {

constexpr int kHolesPerSide = 50;

TopoDS_Wire square(double x, double y, double side, bool reversed) {
  BRepBuilderAPI_MakePolygon poly;
  gp_Pnt corners[4] = {gp_Pnt(x, y, 0), gp_Pnt(x + side, y, 0), gp_Pnt(x + side, y + side, 0),
                       gp_Pnt(x, y + side, 0)};
  for (int i = 0; i < 4; ++i) poly.Add(corners[reversed ? 3 - i : i]);
  poly.Close();
  return poly.Wire();
}

// 6 outer faces and 4 walls per hole.
TopoDS_Shape perforatedPlate() {
  const double pitch = 2, side = 1;
  BRepBuilderAPI_MakeFace face(square(0, 0, kHolesPerSide * pitch, false), Standard_True);
  for (int i = 0; i < kHolesPerSide; ++i)
    for (int j = 0; j < kHolesPerSide; ++j) face.Add(square(i * pitch + 0.5, j * pitch + 0.5, side, true));
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 1)).Shape();
}

const TopoDS_Shape& plate() {
  static const TopoDS_Shape shape = perforatedPlate();
  return shape;
}

// Faces, then each face's loops, each loop's edges and each edge's ends,
// as a caller of the public traversers walks them; returns the count.
long walkPublic(const OvBrBrep& brep) {
  long n = 0;
  OvBrBrepFaceTraverser faces;
  if (faces.setBrep(brep) != OvBr::eOk) return -1;
  for (; !faces.done(); faces.next()) {
    OvBrFace face;
    faces.getFace(face);
    ++n;
    OvBrFaceLoopTraverser loops;
    if (loops.setFace(face) != OvBr::eOk) continue;
    for (; !loops.done(); loops.next()) {
      ++n;
      OvBrLoopEdgeTraverser edges;
      if (edges.setLoop(loops) != OvBr::eOk) continue;
      for (; !edges.done(); edges.next()) {
        OvBrEdge edge;
        edges.getEdge(edge);
        OvBrVertex start;
        edge.getVertex1(start);
        n += 2;
      }
    }
  }
  return n;
}

// The same walk over OCCT's shape: faces, wires, edges, vertices.
long walkOcct(const TopoDS_Shape& shape) {
  long n = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    ++n;
    for (TopExp_Explorer w(f.Current(), TopAbs_WIRE); w.More(); w.Next()) {
      ++n;
      for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
        TopExp_Explorer v(e.Current(), TopAbs_VERTEX);
        benchmark::DoNotOptimize(v.More());
        n += 2;
      }
    }
  }
  return n;
}


void BM_WalkOcct(benchmark::State& state) {
  const TopoDS_Shape& shape = plate();
  long n = 0;
  for (auto _ : state) n = walkOcct(shape);
  state.counters["elements"] = static_cast<double>(n);
}

void BM_WalkPublicTraversers(benchmark::State& state) {
  topowalk_bench::BareBrep bound(plate(), state);
  long n = 0;
  for (auto _ : state) n = walkPublic(bound.brep());
  state.counters["elements"] = static_cast<double>(n);
  const double ours = topowalk_bench::secondsOf([&] { walkPublic(bound.brep()); });
  const double theirs = topowalk_bench::secondsOf([&] { walkOcct(plate()); });
  state.counters["per_occt"] = theirs > 0 ? ours / theirs : 0;
}

}  // namespace

BENCHMARK(BM_WalkOcct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkPublicTraversers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
