// 200 control-point edits of a 20 x 20 bicubic face through
// modelerNurbsSurfaceSetControlPointAndWeight (copy of the data, seam rule,
// new one-face body each time) against OCCT's SetPole on the same B-spline
// surface with a new face made over it each time.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <cmath>

#include "host/geknotvector.h"
#include "host/ovarray.h"
#include "kernel/api.h"
#include "kernel/topology.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modlSurface_points.h"
#include "solidbridge/modldelete.h"

namespace {

constexpr int kEdits = 200;
constexpr int kPoles = 20;
// A clamped cubic with 20 poles has 20 - 3 = 17 spans, so the parameters run from 0 to 17.
constexpr int kSpans = kPoles - 3;

gp_Pnt pole(int i, int j) { return gp_Pnt(i, j, 0.3 * std::sin(0.5 * i) * std::cos(0.4 * j)); }
// Edit q moves an inner pole up a little.
int editI(int q) { return 1 + (7 * q) % (kPoles - 2); }
// The remainder stays within 0 to 17, so indices are 1 to 18 and the border poles never move. Both
// index sequences repeat after 18 edits: q = 1 and q = 19 both pick pole (8, 12).
int editJ(int q) { return 1 + (11 * q) % (kPoles - 2); }
// The lift is measured from the original pole, not from the last edit, so a pole picked again 18
// edits later rises by only 0.018 more.
gp_Pnt editTarget(int q) { return pole(editI(q), editJ(q)).Translated(gp_Vec(0, 0, 0.1 + 0.001 * q)); }

void BM_SetPoleOcct(benchmark::State& state) {
  TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
  for (int i = 0; i < kPoles; ++i)
    for (int j = 0; j < kPoles; ++j) poles(i + 1, j + 1) = pole(i, j);
  TColStd_Array1OfReal knots(1, kSpans + 1);
  TColStd_Array1OfInteger mults(1, kSpans + 1);
  // Multiplicity 4 at both ends clamps the surface. The sum 4 + 16 + 4 = 24 equals poles + degree
  // + 1, which OCCT requires.
  for (int i = 0; i <= kSpans; ++i) knots(i + 1) = i, mults(i + 1) = i == 0 || i == kSpans ? 4 : 1;
  for (auto _ : state) {
    // A new surface for each iteration makes the edits start from the unedited poles.
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    for (int q = 0; q < kEdits; ++q) {
      // The edit indices count from 0 and OCCT's poles from 1.
      s->SetPole(editI(q) + 1, editJ(q) + 1, editTarget(q));
      BRepBuilderAPI_MakeFace face(s, 1e-7);
      TopoDS_Face made = face.Face();
      benchmark::DoNotOptimize(made);
    }
  }
  // Inverting the rate of 200 edits per iteration gives the time of one edit in seconds: an
  // iteration of 10 ms shows as 50 us.
  state.counters["per_edit_us"] =
      benchmark::Counter(kEdits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}

void BM_SetPoleModeler(benchmark::State& state) {
  OvArray<OvGePoint3d> points;
  for (int i = 0; i < kPoles; ++i)
    for (int j = 0; j < kPoles; ++j) points.append(OvGePoint3d(pole(i, j).X(), pole(i, j).Y(), pole(i, j).Z()));
  OvGeKnotVector knots;
  // The same knots written out flat, 24 in all: four zeros, then 1 to 16 for k = 4 to 19, then
  // four times 17.
  for (int k = 0; k < kPoles + 4; ++k) knots.append(k < 4 ? 0 : k >= kPoles ? kSpans : k - 3);
  for (auto _ : state) {
    state.PauseTiming();
    FACE* face = nullptr;
    modelerNurbsSurfaceCreate(face, 3, 3, false, kPoles, kPoles, points, OvArray<double>(), knots, knots, 0, 0);
    // The owner is what must be deleted to free the face: its body if it has one, otherwise the
    // face itself.
    ENTITY* owner = face && face->owning_body() ? static_cast<ENTITY*>(face->owning_body()) : face;
    state.ResumeTiming();
    for (int q = 0; q < kEdits && face; ++q) {
      const gp_Pnt t = editTarget(q);
      BODY* body = nullptr;
      if (modelerNurbsSurfaceSetControlPointAndWeight(face, editI(q), editJ(q), OvGePoint3d(t.X(), t.Y(), t.Z()), 1.0,
                                                      body, false) != Vorn::eOK) {
        state.SkipWithError("edit refused");
        break;
      }
      // Each edit works on the face the previous one gave.
      modelerDeleteEntity(owner);
      // Owner and face move on together. If a later edit is refused, owner still names the last
      // good body, and the delete after the loop frees that one.
      owner = body;
      face = body->lump()->shell()->first_face();
    }
    state.PauseTiming();
    modelerDeleteEntity(owner);
    state.ResumeTiming();
  }
  state.counters["per_edit_us"] =
      benchmark::Counter(kEdits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
}

}  // namespace

BENCHMARK(BM_SetPoleOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SetPoleModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
