// The full nested walk of a body through the public topology traversers
// (every face, its loops, each loop's coedges with their edges' orientation
// and both end vertices; then every edge and every vertex of the body once)
// against the same walk over OCCT's shape (TopExp_Explorer down faces, wires
// and edges with TopExp::Vertices, then the edges and vertices of TopTools
// maps made by TopExp::MapShapes), at about 1,000, 10,000 and 100,000 faces
// (a plate with square holes: 6 faces and 4 walls a hole). Each iteration
// times both walks one after the other; the counter x_occt is the median
// of their ratios (goal: at most 1.5). Both count the same elements.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "bench/topowalk_bench_support.h"
#include "topowalk/public/brtraverser.h"

namespace {

TopoDS_Wire square(double x, double y, double side, bool reversed) {
  BRepBuilderAPI_MakePolygon poly;
  gp_Pnt corners[4] = {gp_Pnt(x, y, 0), gp_Pnt(x + side, y, 0), gp_Pnt(x + side, y + side, 0),
                       gp_Pnt(x, y + side, 0)};
  for (int i = 0; i < 4; ++i) poly.Add(corners[reversed ? 3 - i : i]);
  poly.Close();
  return poly.Wire();
}

// holes x holes square holes: 6 + 4 holes^2 faces.
TopoDS_Shape perforatedPlate(int holes) {
  const double pitch = 2, side = 1;
  BRepBuilderAPI_MakeFace face(square(0, 0, holes * pitch, false), Standard_True);
  for (int i = 0; i < holes; ++i)
    for (int j = 0; j < holes; ++j) face.Add(square(i * pitch + 0.5, j * pitch + 0.5, side, true));
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 1)).Shape();
}

// The holes a side for about `faces` faces.
int holesFor(int faces) { return static_cast<int>(std::lround(std::sqrt((faces - 6) / 4.0))); }

const TopoDS_Shape& plate(int faces) {
  static std::map<int, TopoDS_Shape> made;
  auto it = made.find(faces);
  if (it == made.end()) it = made.emplace(faces, perforatedPlate(holesFor(faces))).first;
  return it->second;
}

// Faces, each face's loops, each loop's coedges (edge and its orientation
// to the loop, both vertices), then the body's edges and vertices; returns
// the count of elements handed out.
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
      OvBrLoopEdgeTraverser coedges;
      if (coedges.setLoop(loops) != OvBr::eOk) continue;
      for (; !coedges.done(); coedges.next()) {
        OvBrEdge edge;
        coedges.getEdge(edge);
        int forward = 0;
        coedges.getEdgeOrientToLoop(forward);
        OvBrVertex start, end;
        edge.getVertex1(start);
        edge.getVertex2(end);
        benchmark::DoNotOptimize(forward);
        n += 3;
      }
    }
  }
  OvBrBrepEdgeTraverser edges;
  if (edges.setBrep(brep) == OvBr::eOk) {
    for (; !edges.done(); edges.next()) {
      OvBrEdge edge;
      edges.getEdge(edge);
      ++n;
    }
  }
  OvBrBrepVertexTraverser vertices;
  if (vertices.setBrep(brep) == OvBr::eOk) {
    for (; !vertices.done(); vertices.next()) {
      OvBrVertex vertex;
      vertices.getVertex(vertex);
      ++n;
    }
  }
  return n;
}

// The same walk over OCCT's shape.
long walkOcct(const TopoDS_Shape& shape) {
  long n = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
    ++n;
    for (TopExp_Explorer w(f.Current(), TopAbs_WIRE); w.More(); w.Next()) {
      ++n;
      for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        TopoDS_Vertex start, end;
        TopExp::Vertices(edge, start, end);
        benchmark::DoNotOptimize(edge.Orientation());
        benchmark::DoNotOptimize(start.IsNull() || end.IsNull());
        n += 3;
      }
    }
  }
  TopTools_IndexedMapOfShape edges, vertices;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) benchmark::DoNotOptimize(edges(i).TShape().get());
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= vertices.Extent(); ++i) benchmark::DoNotOptimize(vertices(i).TShape().get());
  return n + edges.Extent() + vertices.Extent();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_NestedWalkAgainstOcct(benchmark::State& state) {
  const TopoDS_Shape& shape = plate(static_cast<int>(state.range(0)));
  topowalk_bench::BareBrep bound(shape, state);
  long ours = 0, theirs = 0;
  std::vector<double> ratios, occt;
  for (auto _ : state) {
    const double ourSeconds = topowalk_bench::secondsOf([&] { ours = walkPublic(bound.brep()); });
    const double occtSeconds = topowalk_bench::secondsOf([&] { theirs = walkOcct(shape); });
    state.SetIterationTime(ourSeconds);
    ratios.push_back(ourSeconds / occtSeconds);
    occt.push_back(occtSeconds);
  }
  if (ours != theirs) state.SkipWithError("the walks counted different elements");
  long faces = 0;
  for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) ++faces;
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["elements"] = static_cast<double>(ours);
  state.counters["occt_ms"] = median(occt) * 1e3;
  state.counters["x_occt"] = median(ratios);
  // The spread of the ratios over the interleaved runs.
  if (!ratios.empty()) {
    state.counters["x_occt_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["x_occt_max"] = *std::max_element(ratios.begin(), ratios.end());
  }
}

}  // namespace

// More iterations for the smaller bodies, so that every size takes about
// the same time and its median is as steady.
BENCHMARK(BM_NestedWalkAgainstOcct)->Arg(1000)->Iterations(61)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedWalkAgainstOcct)->Arg(10000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedWalkAgainstOcct)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
