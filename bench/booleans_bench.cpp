// modelerBoolOperBodies subtracting a grid of 100 cylinders from a plate,
// one boolean per cylinder, against the same booleans done in OCCT directly.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <vector>

#include "kernel/api.h"
#include "solidbridge/modlBool.h"

namespace {

constexpr int kGrid = 10;  // 10 x 10 cylinders
constexpr double kPitch = 2, kRadius = 0.4, kPlate = kGrid * kPitch, kThickness = 1;

// Centres run from 1 to 19 in steps of 2, so neighbouring holes stay 1.2 apart and the outer ones
// 0.6 from the plate's rim. At z = -1 the base lies below the plate, and a height of 3 takes the
// cylinder to z = 2, clear of both plate faces.
gp_Pnt holeCentre(int i, int j) { return gp_Pnt(kPitch * (i + 0.5), kPitch * (j + 0.5), -1); }

void BM_SubtractCylinderGridOcct(benchmark::State& state) {
  for (auto _ : state) {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(kPlate, kPlate, kThickness).Shape();
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(holeCentre(i, j), gp::DZ()), kRadius, 3).Shape();
        BRepAlgoAPI_Cut cut(plate, cylinder);
        // The result becomes the next blank, so later cuts work on a plate with more holes.
        plate = cut.Shape();
      }
    benchmark::DoNotOptimize(plate);
  }
}

void BM_SubtractCylinderGridModeler(benchmark::State& state) {
  for (auto _ : state) {
    BODY* plate = nullptr;
    api_make_cuboid(kPlate, kPlate, kThickness, plate);
    api_apply_transf(plate, Yvk::translate_transf(vector(kPlate / 2, kPlate / 2, kThickness / 2)));
    for (int i = 0; i < kGrid; ++i)
      for (int j = 0; j < kGrid; ++j) {
        BODY* cylinder = nullptr;
        // Equal radii at both ends make the frustum a cylinder.
        api_make_frustum(3, kRadius, kRadius, kRadius, cylinder);
        const gp_Pnt c = holeCentre(i, j);
        // The shift places the cylinder's middle, not its base: -1 + 1.5 = 0.5, which again spans
        // z = -1 to 2.
        api_apply_transf(cylinder, Yvk::translate_transf(vector(c.X(), c.Y(), c.Z() + 1.5)));
        // The cylinder is the tool and comes first; the plate pointer carries the result into the
        // next boolean.
        if (modelerBoolOperBodies(OvDb::kBoolSubtract, cylinder, plate) != Vorn::eOK) state.SkipWithError("boolean");
      }
    benchmark::DoNotOptimize(plate);
    api_del_entity(plate);
  }
}

}  // namespace

BENCHMARK(BM_SubtractCylinderGridOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SubtractCylinderGridModeler)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
