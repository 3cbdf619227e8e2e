// modelerMassProp of a body of about 1,000 faces against OCCT's volume
// properties of the same shape.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/modlmassprops.h"
#include "standin/kernel/body_rep.h"

namespace {

// A prism over a star of `teeth` teeth: 2 * teeth side faces and two caps.
TopoDS_Shape star_prism(int teeth) {
  BRepBuilderAPI_MakePolygon poly;
  for (int i = 0; i < 2 * teeth; ++i) {
    double a = M_PI * i / teeth, r = i % 2 ? 9 : 10;
    poly.Add(gp_Pnt(r * std::cos(a), r * std::sin(a), 0));
  }
  poly.Close();
  TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True);
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape();
}

constexpr int kTeeth = 499;  // 1,000 faces

void BM_VolumePropertiesOcct(benchmark::State& state) {
  TopoDS_Shape shape = star_prism(kTeeth);
  for (auto _ : state) {
    GProp_GProps g;
    benchmark::DoNotOptimize(BRepGProp::VolumeProperties(shape, g, 0.001, Standard_True));
    benchmark::DoNotOptimize(g.Mass());
  }
}

void BM_ModelerMassProp(benchmark::State& state) {
  BODY* body = make_body(star_prism(kTeeth), false);
  for (auto _ : state) {
    double length = 0, area = 0, volume = 0, centroid[3], inertia[3][3], principal[3], axes[3][3], lo[3], hi[3];
    double accuracy = 0;
    modelerMassProp(body, length, area, volume, centroid, inertia, principal, axes, lo, hi, accuracy);
    benchmark::DoNotOptimize(volume);
  }
  api_del_entity(body);
}

}  // namespace

BENCHMARK(BM_VolumePropertiesOcct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelerMassProp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
