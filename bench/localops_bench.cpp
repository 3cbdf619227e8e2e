// Hollowing a filleted block of about 100 faces through modelerHollowBody,
// against OCCT's thick-solid builder on the same shape.
#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modllocalops.h"
#include "standin/kernel/model/body_rep.h"

namespace {

// Compares two ways of turning the same filleted block into a thin-walled shell with its bottom
// face left open. OCCT works on the shape itself, which is built once, while the modeler gets a
// new body for each iteration, made and deleted with the clock stopped. Both use the same wall
// thickness and pick the open face through bottom().
constexpr int kPockets = 10;
constexpr double kWall = 0.2;

// A block with ten pockets in its top, their vertical corners and the
// block's vertical edges rounded: 100 faces.
TopoDS_Shape filletedBlock() {
  TopoDS_Shape block = BRepPrimAPI_MakeBox(8.0 * kPockets, 10, 4).Shape();
  // Pocket i spans x from 2 + 8i to 6 + 8i, so neighbours are 4 apart. The cutter runs from z = 2
  // to z = 5, one above the block's top at 4, so that no cutter face coincides with the top.
  for (int i = 0; i < kPockets; ++i)
    block = BRepAlgoAPI_Cut(block, BRepPrimAPI_MakeBox(gp_Pnt(2 + 8.0 * i, 2, 2), 4, 6, 3).Shape()).Shape();
  BRepFilletAPI_MakeFillet fillet(block);
  for (TopExp_Explorer x(block, TopAbs_EDGE); x.More(); x.Next()) {
    BRepAdaptor_Curve c(TopoDS::Edge(x.Current()));
    gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    // Ends with equal x and y mean a vertical edge: 4 on the block and 4 in each pocket, 44 in
    // all. With the 56 flat faces these make 100.
    if (std::fabs(a.X() - b.X()) < 1e-9 && std::fabs(a.Y() - b.Y()) < 1e-9) fillet.Add(0.5, TopoDS::Edge(x.Current()));
  }
  fillet.Build();
  return fillet.Shape();
}

// The block's bottom face, left open.
TopoDS_Face bottom(const TopoDS_Shape& s) {
  for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next()) {
    BRepAdaptor_Surface f(TopoDS::Face(x.Current()));
    // A side plane may also have its origin at z = 0, so the direction test is needed to rule it
    // out. The absolute value accepts an axis pointing up or down. A null face comes back if
    // nothing matches.
    if (f.GetType() == GeomAbs_Plane && std::fabs(f.Plane().Location().Z()) < 1e-9 &&
        std::fabs(f.Plane().Axis().Direction().Z()) > 0.9)
      return TopoDS::Face(x.Current());
  }
  return TopoDS_Face();
}

int faceCount(const TopoDS_Shape& s) {
  int n = 0;
  for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next()) ++n;
  return n;
}

void BM_HollowOcct(benchmark::State& state) {
  TopoDS_Shape block = filletedBlock();
  TopTools_ListOfShape open;
  open.Append(bottom(block));
  for (auto _ : state) {
    BRepOffsetAPI_MakeThickSolid thick;
    // The negative offset puts the wall inside the block, keeping its outer size.
    thick.MakeThickSolidByJoin(block, open, -kWall, 1e-7, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc);
    if (!thick.IsDone()) state.SkipWithError("thick solid");
    benchmark::DoNotOptimize(thick.Shape());
  }
  state.counters["faces"] = faceCount(block);
}

void BM_HollowModeler(benchmark::State& state) {
  TopoDS_Shape block = filletedBlock();
  for (auto _ : state) {
    state.PauseTiming();
    BODY* body = make_body(block, false);
    FACE* open = nullptr;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // FACE pointers belong to this iteration's body, so the open face is looked up again each
    // time. IsSame ignores orientation.
    for (int i = 0; i < faces.count() && !open; ++i)
      if (bound_shape(static_cast<FACE*>(faces[i])).IsSame(bottom(block))) open = static_cast<FACE*>(faces[i]);
    state.ResumeTiming();
    if (modelerHollowBody(body, 1, &open, kWall, 0) != Vorn::eOK) state.SkipWithError("hollow");
    state.PauseTiming();
    modelerDeleteEntity(body);
    state.ResumeTiming();
  }
  // This counts the faces of the solid block, not of the hollowed result.
  state.counters["faces"] = faceCount(block);
}

BENCHMARK(BM_HollowOcct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HollowModeler)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
