// Nesting, balancing and area of a polygon of n loops: a grid of squares, each
// holding one smaller square (shallow nesting, depth 2). The nesting run also
// times GEOS on the same rings in the same process (an STR tree of the rings,
// each ring's smallest enclosing ring, the total area) and reports the ratio.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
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

// The same rings through GEOS: polygons, an STR tree of them, each ring's
// smallest enclosing ring found by a point query and containment tests in
// order of area, and the total area. Returns the seconds taken.
double geosNesting(const Grid& g, std::vector<long>& parents) {
  const auto start = std::chrono::steady_clock::now();
  GEOSContextHandle_t h = GEOS_init_r();
  const size_t n = g.vertices.size();
  std::vector<GEOSGeometry*> polygons(n);
  std::vector<double> area(n);
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  for (size_t i = 0; i < n; ++i) {
    const OvArray<OvGePoint2d>& v = g.vertices[i];
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.length()), 2);
    for (int k = 0; k < v.length(); ++k) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), v[k].x, v[k].y);
    polygons[i] = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    GEOSArea_r(h, polygons[i], &area[i]);
    GEOSSTRtree_insert_r(h, tree, polygons[i], reinterpret_cast<void*>(i));
  }
  double total = 0;
  std::vector<size_t> candidates;
  parents.assign(n, -1);
  for (size_t i = 0; i < n; ++i) {
    GEOSGeometry* inside = GEOSPointOnSurface_r(h, polygons[i]);
    candidates.clear();
    struct Query {
      std::vector<size_t>* out;
    } query{&candidates};
    GEOSSTRtree_query_r(
        h, tree, inside,
        [](void* item, void* data) { static_cast<Query*>(data)->out->push_back(reinterpret_cast<size_t>(item)); },
        &query);
    std::sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return area[a] < area[b]; });
    for (size_t e : candidates) {
      if (e == i || !(area[e] > area[i])) continue;
      if (GEOSContains_r(h, polygons[e], inside) == 1) {
        parents[i] = static_cast<long>(e);
        break;
      }
    }
    total += parents[i] < 0 ? area[i] : 0;
    GEOSGeom_destroy_r(h, inside);
  }
  benchmark::DoNotOptimize(total);
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* p : polygons) GEOSGeom_destroy_r(h, p);
  GEOS_finish_r(h);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Nesting(benchmark::State& state) {
  Grid g = makeGrid(static_cast<int>(state.range(0)));
  double ours = 0, geos = 0;
  long mismatches = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OvDbMPolygon poly;
    build(poly, g);
    benchmark::DoNotOptimize(poly.imp()->loops().countLoops());
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    std::vector<long> parents;
    geos = geosNesting(g, parents);
    mismatches = 0;
    OvDbMPolygonLoopSet& set = poly.imp()->loops();
    for (size_t i = 0; i < parents.size(); ++i) {
      const OvDbMPolygonLoop* r = set.loopAt(static_cast<int>(i));
      if (r == nullptr || r->parent == nullptr || r->parent->loopIndex != parents[i]) ++mismatches;
    }
    state.ResumeTiming();
  }
  state.counters["geos_ms"] = geos * 1e3;
  state.counters["x_geos"] = ours / geos;
  state.counters["parents_differ"] = static_cast<double>(mismatches);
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

// 1,000 to 1,000,000 loops; 100,000 is where the GEOS ratio is read.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 4000, 16000, 64000, 100000, 256000, 1000000}) b->Arg(n);
}

BENCHMARK(BM_Nesting)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_Balancing)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Area)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
