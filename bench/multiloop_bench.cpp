// Nesting, balancing and area of a polygon of n loops: a grid of squares, each
// holding one smaller square (shallow nesting, depth 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "multiloop/impmpolygon.h"
#include "multiloop/loopgeom.h"
#include "multiloop/loopset.h"
#include "multiloop/mpolygon.h"

namespace {

OvArray<OvGePoint2d> square(double x, double y, double side) {
  OvArray<OvGePoint2d> a;
  for (OvGePoint2d p : {OvGePoint2d(x, y), OvGePoint2d(x + side, y), OvGePoint2d(x + side, y + side),
                        OvGePoint2d(x, y + side), OvGePoint2d(x, y)})
    a.append(p);
  return a;
}

struct Grid {
  std::vector<OvArray<OvGePoint2d>> vertices;
  std::vector<OvArray<double>> bulges;
};

Grid makeGrid(int loops) {
  Grid g;
  const int cells = loops / 2;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
  for (int i = 0; i < cells; ++i) {
    double x = (i % side) * 10.0, y = (i / side) * 10.0;
    g.vertices.push_back(square(x, y, 8));
    g.vertices.push_back(square(x + 2, y + 2, 4));
  }
  for (const auto& v : g.vertices) {
    OvArray<double> b;
    for (int k = 0; k < v.length(); ++k) b.append(0.0);
    g.bulges.push_back(b);
  }
  return g;
}

// Builds the loop set from the grid: the nesting step.
void build(OvDbMPolygon& poly, const Grid& g) {
  std::vector<std::unique_ptr<OvDbMPolygonLoop>> records;
  for (size_t i = 0; i < g.vertices.size(); ++i) {
    records.push_back(std::make_unique<OvDbMPolygonLoop>());
    mloop::loopBoundingBox(g.vertices[i], g.bulges[i], records.back()->boxMin, records.back()->boxMax);
  }
  poly.imp()->loops().buildFromLoops(records, g.vertices, g.bulges);
}

void BM_Nesting(benchmark::State& state) {
  Grid g = makeGrid(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OvDbMPolygon poly;
    build(poly, g);
    benchmark::DoNotOptimize(poly.imp()->loops().countLoops());
  }
  state.SetComplexityN(state.range(0));
}

void BM_Balancing(benchmark::State& state) {
  Grid g = makeGrid(static_cast<int>(state.range(0)));
  OvDbMPolygon poly;
  build(poly, g);
  for (auto _ : state) benchmark::DoNotOptimize(poly.imp()->loops().countUnbalanced(false));
  state.SetComplexityN(state.range(0));
}

void BM_Area(benchmark::State& state) {
  Grid g = makeGrid(static_cast<int>(state.range(0)));
  OvDbMPolygon poly;
  build(poly, g);
  for (auto _ : state) {
    double area = 0, perimeter = 0;
    poly.imp()->loops().areaAndPerimeter(area, perimeter);
    benchmark::DoNotOptimize(area);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_Nesting)->RangeMultiplier(4)->Range(1000, 100000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Balancing)->RangeMultiplier(4)->Range(1000, 100000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Area)->RangeMultiplier(4)->Range(1000, 100000)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
