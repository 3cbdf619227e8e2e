// Nesting, balancing and area of a polygon of n loops: a grid of squares, each
// holding one smaller square (shallow nesting, depth 2). The nesting run also
// times GEOS on the same rings in the same process (an STR tree of the rings,
// each ring's smallest enclosing ring, the total area) and reports the ratio.
// The creation runs build the polygon through the entity's own createLoops
// (crossing checks, nesting, hatch) and read its area, for the grid and for
// rows of parcels that share their sides; the insertion run appends loops to
// a built polygon one by one. After the runs, the growth exponent of each
// creation run is fitted over the sizes.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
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

void addZeroBulges(Grid& g) {
  for (size_t i = g.bulges.size(); i < g.vertices.size(); ++i) {
    OvArray<double> b;
    for (int k = 0; k < g.vertices[i].length(); ++k) b.append(0.0);
    g.bulges.push_back(b);
  }
}

// Squares of the given side at a pitch of 10, in rows and columns, each
// holding one square of side 4 at (inset, inset).
Grid makeParcels(int loops, double side, double inset) {
  Grid g;
  const int cells = loops / 2;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
  for (int i = 0; i < cells; ++i) {
    double x = (i % columns) * 10.0, y = (i / columns) * 10.0;
    g.vertices.push_back(square(x, y, side));
    g.vertices.push_back(square(x + inset, y + inset, 4));
  }
  addZeroBulges(g);
  return g;
}

Grid makeGrid(int loops) { return makeParcels(loops, 8, 2); }

// Rows of parcels that share their sides, each holding one smaller square.
Grid makeRows(int loops) { return makeParcels(loops, 10, 3); }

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

struct Input {
  OvArray<OvGePoint2dArray> loops;
  OvArray<OvGeDoubleArray> bulges;
};

Input inputOf(const Grid& g) {
  Input in;
  in.loops.setPhysicalLength(static_cast<int>(g.vertices.size()));
  in.bulges.setPhysicalLength(static_cast<int>(g.vertices.size()));
  for (size_t i = 0; i < g.vertices.size(); ++i) {
    in.loops.append(g.vertices[i]);
    in.bulges.append(g.bulges[i]);
  }
  return in;
}

// Seconds of every creation run, by run name and size, for the fitted exponent.
std::map<std::string, std::map<long, std::vector<double>>>& creationTimes() {
  static std::map<std::string, std::map<long, std::vector<double>>> times;
  return times;
}

long parentMismatches(OvDbMPolygon& poly, const std::vector<long>& parents) {
  long mismatches = 0;
  OvDbMPolygonLoopSet& set = poly.imp()->loops();
  for (size_t i = 0; i < parents.size(); ++i) {
    const OvDbMPolygonLoop* r = set.loopAt(static_cast<int>(i));
    if (r == nullptr || r->parent == nullptr || r->parent->loopIndex != parents[i]) ++mismatches;
  }
  return mismatches;
}

// createLoops and getArea of the set, then GEOS on the same rings, in turn.
void runCreation(benchmark::State& state, const char* name, Grid (*make)(int)) {
  const Grid g = make(static_cast<int>(state.range(0)));
  const Input in = inputOf(g);
  double ours = 0, geos = 0, area = 0;
  long mismatches = 0, rejected = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto poly = std::make_unique<OvDbMPolygon>();
    OvGeIntArray refused;
    if (poly->createLoops(in.loops, in.bulges, refused, false, 1e-6) != Vorn::eOK) state.SkipWithError("createLoops");
    area = poly->getArea();
    benchmark::DoNotOptimize(area);
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    std::vector<long> parents;
    geos = geosNesting(g, parents);
    mismatches = parentMismatches(*poly, parents);
    rejected = 0;
    for (int i = 0; i < poly->numMPolygonLoops(); ++i) rejected += poly->imp()->loops().loopAt(i)->crossing ? 1 : 0;
    poly.reset();
    state.ResumeTiming();
  }
  creationTimes()[name][state.range(0)].push_back(ours);
  creationTimes()[std::string(name) + " (GEOS)"][state.range(0)].push_back(geos);
  state.counters["geos_ms"] = geos * 1e3;
  state.counters["x_geos"] = ours / geos;
  state.counters["parents_differ"] = static_cast<double>(mismatches);
  state.counters["crossing"] = static_cast<double>(rejected);
  state.counters["area"] = area;
  state.SetComplexityN(state.range(0));
}

void BM_CreateLoops_Grid(benchmark::State& state) { runCreation(state, "BM_CreateLoops_Grid", makeGrid); }
void BM_CreateLoops_Rows(benchmark::State& state) { runCreation(state, "BM_CreateLoops_Rows", makeRows); }

// Small squares in the gaps between the grid's parcels, one per parcel from
// the first: loops that touch nothing and nest nowhere.
Grid gapSquares(int count, int loops) {
  Grid g;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(loops / 2))));
  for (int i = 0; i < count; ++i) g.vertices.push_back(square((i % side) * 10.0 + 8.5, (i / side) * 10.0 + 8.5, 1));
  addZeroBulges(g);
  return g;
}

// The new rings through GEOS against a tree of the held ones: for each, the
// held rings whose envelope meets it, an intersection test with each (the
// crossing check) and the smallest one holding its interior point.
double geosInsertion(const Grid& held, const Grid& added) {
  GEOSContextHandle_t h = GEOS_init_r();
  auto polygonOf = [&](const OvArray<OvGePoint2d>& v) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.length()), 2);
    for (int k = 0; k < v.length(); ++k) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(k), v[k].x, v[k].y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  };
  std::vector<GEOSGeometry*> polygons;
  std::vector<double> area;
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  for (size_t i = 0; i < held.vertices.size(); ++i) {
    polygons.push_back(polygonOf(held.vertices[i]));
    area.push_back(0);
    GEOSArea_r(h, polygons.back(), &area.back());
    GEOSSTRtree_insert_r(h, tree, polygons.back(), reinterpret_cast<void*>(i));
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<size_t> candidates;
  long touching = 0, nested = 0;
  for (const auto& v : added.vertices) {
    GEOSGeometry* ring = polygonOf(v);
    GEOSGeometry* inside = GEOSPointOnSurface_r(h, ring);
    candidates.clear();
    GEOSSTRtree_query_r(
        h, tree, ring,
        [](void* item, void* data) { static_cast<std::vector<size_t>*>(data)->push_back(reinterpret_cast<size_t>(item)); },
        &candidates);
    long best = -1;
    for (size_t e : candidates) {
      if (GEOSIntersects_r(h, polygons[e], ring) == 1) ++touching;
      if (GEOSContains_r(h, polygons[e], inside) == 1 && (best < 0 || area[e] < area[static_cast<size_t>(best)]))
        best = static_cast<long>(e);
    }
    nested += best >= 0 ? 1 : 0;
    GEOSGeom_destroy_r(h, inside);
    polygons.push_back(ring);
  }
  benchmark::DoNotOptimize(touching + nested);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* p : polygons) GEOSGeom_destroy_r(h, p);
  GEOS_finish_r(h);
  return seconds;
}

// appendMPolygonLoop of 1,000 loops, one by one with their crossing checks
// and their place in the nesting tree, into a polygon of n loops built by
// createLoops.
void BM_InsertLoops(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Grid g = makeGrid(n);
  const Input in = inputOf(g);
  const Grid added = gapSquares(1000, n);
  double ours = 0, geos = 0, first = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto poly = std::make_unique<OvDbMPolygon>();
    OvGeIntArray refused;
    if (poly->createLoops(in.loops, in.bulges, refused, false, 1e-6) != Vorn::eOK) state.SkipWithError("createLoops");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < added.vertices.size(); ++i) {
      if (poly->appendMPolygonLoop(added.vertices[i], added.bulges[i], false, 1e-6) != Vorn::eOK)
        state.SkipWithError("appendMPolygonLoop");
      if (i == 0) first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    geos = geosInsertion(g, added);
    poly.reset();
    state.ResumeTiming();
  }
  state.counters["geos_ms"] = geos * 1e3;
  state.counters["x_geos"] = ours / geos;
  // The first insertion builds the loop set's box index and clears the marks
  // that creation leaves on every loop.
  state.counters["first_ms"] = first * 1e3;
}

}  // namespace

// 1,000 to 1,000,000 loops; 100,000 is where the GEOS ratio is read.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {1000, 4000, 16000, 64000, 100000, 256000, 1000000}) b->Arg(n);
}

BENCHMARK(BM_Nesting)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_Balancing)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Area)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK(BM_CreateLoops_Grid)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateLoops_Rows)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLoops)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The benchmarks, then the growth exponent of each creation run: the slope of
// log time over log size, by least squares over the median time at each size.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [name, bySize] : creationTimes()) {
    if (bySize.size() < 2) continue;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (auto& [size, times] : bySize) {
      std::sort(times.begin(), times.end());
      const double x = std::log(static_cast<double>(size)), y = std::log(times[times.size() / 2]);
      sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double m = static_cast<double>(bySize.size());
    std::printf("%s: time grows as N^%.2f over %zu sizes\n", name.c_str(), (m * sxy - sx * sy) / (m * sxx - sx * sx),
                bySize.size());
  }
  return 0;
}
