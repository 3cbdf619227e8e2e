// modelerGetNearestFace picks on a body of about 1,000 faces against OCCT's
// shape intersector loaded once on the same shape and performed per ray.
// Each iteration is one pick of a fixed set of 10,000 rays.
#include <benchmark/benchmark.h>

#include <IntCurvesFace_ShapeIntersector.hxx>
#include <cmath>
#include <gp_Lin.hxx>
#include <vector>

#include "bench/star_prism.h"
#include "kernel/api.h"
#include "solidbridge/modlraytest.h"
#include "standin/kernel/model/body_rep.h"

namespace {

constexpr int kTeeth = 499;  // 1,000 faces
constexpr int kRays = 10000;

struct Ray {
  gp_Pnt start;
  gp_Dir dir;
};

// Half the rays straight down over a grid, half sideways at the teeth.
std::vector<Ray> rays() {
  std::vector<Ray> out;
  for (int i = 0; i < kRays / 2; ++i) {
    const double x = -11 + 22.0 * (i % 70) / 69, y = -11 + 22.0 * (i / 70) / 71;
    out.push_back({gp_Pnt(x, y, 10), gp_Dir(0, 0, -1)});
  }
  for (int i = 0; i < kRays / 2; ++i) {
    const double a = 2 * M_PI * i / (kRays / 2);
    out.push_back({gp_Pnt(20 * std::cos(a), 20 * std::sin(a), 1), gp_Dir(-std::cos(a), -std::sin(a), 0)});
  }
  return out;
}

void BM_ShapeIntersectorOcct(benchmark::State& state) {
  const TopoDS_Shape shape = star_prism(kTeeth);
  const std::vector<Ray> rs = rays();
  IntCurvesFace_ShapeIntersector intersector;
  intersector.Load(shape, 1e-6);
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = rs[i++ % rs.size()];
    intersector.Perform(gp_Lin(r.start, r.dir), 0, 1e100);
    benchmark::DoNotOptimize(intersector.NbPnt());
  }
}

void BM_ModelerGetNearestFace(benchmark::State& state) {
  BODY* body = make_body(star_prism(kTeeth), false);
  const std::vector<Ray> rs = rays();
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const Ray& r = rs[i++ % rs.size()];
    double t = 0;
    FACE* face = nullptr;
    found += modelerGetNearestFace(OvGePoint3d(r.start.X(), r.start.Y(), r.start.Z()),
                                   OvGeVector3d(r.dir.X(), r.dir.Y(), r.dir.Z()), body, t, face) == Vorn::eOK;
    benchmark::DoNotOptimize(face);
  }
  state.counters["hit_share"] = double(found) / double(i);
  api_del_entity(body);
}

}  // namespace

BENCHMARK(BM_ShapeIntersectorOcct)->Iterations(kRays)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ModelerGetNearestFace)->Iterations(kRays)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
