// 50 previews of rounds on the 20 pocket corner edges of a block with five
// pockets through modelerQvrFilletPreview, against OCCT's fillet builder on a
// copy of the same shape.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <vector>

#include "kernel/api.h"
#include "kernel/blends.h"
#include "solidbridge/modlblend.h"
#include "solidbridge/modldelete.h"

namespace {

// Five pockets with four corners each give the 20 edges that both benchmarks demand before timing.
// The block length, 8 * 5 = 40, follows from the pocket count.
constexpr int kPockets = 5, kPreviews = 50;
constexpr double kRadius = 0.5;

// Centres sit 8 apart from x = 4, so the 4-wide pockets span 2 to 6, 10 to 14 and so on to 34 to
// 38.
double pocketX(int i) { return 4 + 8.0 * i; }

// Pocket corners: vertical edges inside the block, 4 per pocket.
bool isPocketCorner(const position& a, const position& b) {
  // Equal x and y at both ends means the edge runs along z; the tolerance absorbs rounding.
  if (std::fabs(a.x() - b.x()) > 1e-9 || std::fabs(a.y() - b.y()) > 1e-9) return false;
  // The block's own vertical edges lie at x = 0 or 40 and y = 0 or 10, so a margin of 0.5 drops
  // them and keeps the pocket corners at y = 2 and 8.
  return a.x() > 0.5 && a.x() < 8.0 * kPockets - 0.5 && a.y() > 0.5 && a.y() < 9.5;
}

TopoDS_Shape blockShape() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(8.0 * kPockets, 10, 4).Shape();
  for (int i = 0; i < kPockets; ++i) {
    // The pocket runs from z = 2 to 5, past the top at 4, so the cut leaves an open top and no
    // coplanar faces there.
    TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(pocketX(i) - 2, 2, 2), 4, 6, 3).Shape();
    block = BRepAlgoAPI_Cut(block, pocket).Shape();
  }
  return block;
}

void BM_PreviewRoundsOcct(benchmark::State& state) {
  TopoDS_Shape block = blockShape();
  std::vector<TopoDS_Edge> corners;
  // The explorer meets an edge once for each face that uses it. IsSame ignores orientation, so the
  // second meeting is recognised and the edge is kept once.
  for (TopExp_Explorer x(block, TopAbs_EDGE); x.More(); x.Next()) {
    TopoDS_Edge e = TopoDS::Edge(x.Current());
    BRepAdaptor_Curve c(e);
    gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    bool seen = false;
    for (const TopoDS_Edge& k : corners) seen = seen || k.IsSame(e);
    if (!seen && isPocketCorner(position(a.X(), a.Y(), a.Z()), position(b.X(), b.Y(), b.Z()))) corners.push_back(e);
  }
  if (corners.size() != 20) state.SkipWithError("corner edges");
  for (auto _ : state) {
    for (int i = 0; i < kPreviews; ++i) {
      BRepBuilderAPI_Copy copy(block);
      BRepFilletAPI_MakeFillet fillet(copy.Shape());
      // The corners belong to the original block, while the fillet works on the copy, so each edge
      // is first mapped to its image there.
      for (const TopoDS_Edge& e : corners) fillet.Add(kRadius, TopoDS::Edge(copy.Modified(e).First()));
      fillet.Build();
      if (!fillet.IsDone()) state.SkipWithError("fillet");
      benchmark::DoNotOptimize(fillet.Shape());
    }
  }
}

void BM_PreviewRoundsModeler(benchmark::State& state) {
  BODY* block = nullptr;
  api_make_cuboid(8.0 * kPockets, 10, 4, block);
  // Moving by half the dimensions puts the block at 0 to 40, 0 to 10 and 0 to 4, the same place as
  // the OCCT block, so one corner test serves both.
  api_apply_transf(block, Yvk::translate_transf(vector(4.0 * kPockets, 5, 2)));
  for (int i = 0; i < kPockets; ++i) {
    BODY* pocket = nullptr;
    api_make_cuboid(4, 6, 3, pocket);
    api_apply_transf(pocket, Yvk::translate_transf(vector(pocketX(i), 5, 3.5)));
    api_subtract(pocket, block);
  }
  OvArray<EDGE*> edges;
  OvArray<double> radii;
  ENTITY_LIST faces, all, vertices;
  body_face_edge_vert(block, faces, all, vertices);
  for (int i = 0; i < all.count(); ++i) {
    auto* e = static_cast<EDGE*>(all[i]);
    if (isPocketCorner(e->start_pos(), e->end_pos())) {
      edges.append(e);
      // Radii grow in step with edges, so both arrays have one entry per edge in the same order.
      radii.append(kRadius);
    }
  }
  if (edges.length() != 20) state.SkipWithError("corner edges");
  // The same blend pointer goes into every preview call, across iterations too, and is released
  // once after the loop.
  QVR_edge_blend* blend = nullptr;
  for (auto _ : state) {
    for (int i = 0; i < kPreviews; ++i) {
      BODY* preview = modelerQvrFilletPreview(block, blend, edges, radii, radii, radii);
      if (!preview) state.SkipWithError("preview");
      modelerDeleteEntity(preview);
    }
  }
  modelerDeleteQvrFillet(blend);
  api_del_entity(block);
}

}  // namespace

BENCHMARK(BM_PreviewRoundsOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewRoundsModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
