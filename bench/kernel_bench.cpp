// The kernel stand-in against the same work done with OCCT directly: a
// boolean of two bodies of about 10,000 faces, and save and restore of one
// (and, on its own, a restore with the first walk of the restored graph).
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "kernel/api.h"
#include "standin/kernel/model/body_rep.h"

namespace {

// A prism over a star of `teeth` teeth: 2 * teeth side faces and two caps
// (the body that is saved and restored).
TopoDS_Shape star_prism(int teeth, double outer, double inner, double z0, double height) {
  BRepBuilderAPI_MakePolygon poly;
  for (int i = 0; i < 2 * teeth; ++i) {
    double a = M_PI * i / teeth, r = i % 2 ? inner : outer;
    poly.Add(gp_Pnt(r * std::cos(a), r * std::sin(a), z0));
  }
  poly.Close();
  TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True);
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}

TopoDS_Shape first_star(int teeth) { return star_prism(teeth, 10, 9, 0, 2); }

// A grid of n x n unit cubes, two apart, offset by (dx, dx, dx): one body of
// n * n lumps and 6 n^2 faces. Two grids offset by half a cube overlap cube
// by cube, so every face takes part in the boolean.
TopoDS_Shape cube_grid(int n, double dx) {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b.Add(c, BRepPrimAPI_MakeBox(gp_Pnt(2 * i + dx, 2 * j + dx, dx), 1, 1, 1).Shape());
  return c;
}
TopoDS_Shape first_grid(int n) { return cube_grid(n, 0); }
TopoDS_Shape second_grid(int n) { return cube_grid(n, 0.5); }

void BM_BooleanOcct(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  TopoDS_Shape a = first_grid(n), b = second_grid(n);
  for (auto _ : state) {
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape args, tools;
    args.Append(a);
    tools.Append(b);
    fuse.SetArguments(args);
    fuse.SetTools(tools);
    fuse.SetRunParallel(Standard_False);
    fuse.Build();
    benchmark::DoNotOptimize(fuse.Shape());
    if (!fuse.IsDone()) state.SkipWithError("fuse failed");
  }
  state.counters["faces"] = 6.0 * n * n;
}

void BM_BooleanKernel(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  TopoDS_Shape a = first_grid(n), b = second_grid(n);
  for (auto _ : state) {
    state.PauseTiming();
    BODY* blank = make_body(a, false);
    BODY* tool = make_body(b, false);
    state.ResumeTiming();
    outcome r = api_unite(tool, blank);
    state.PauseTiming();
    if (!r.ok()) state.SkipWithError(find_err_mess(r.error_number()));
    api_del_entity(blank);
    delete_all_delta_states(get_default_stream(), 0);
    state.ResumeTiming();
  }
  state.counters["faces"] = 6.0 * n * n;
}

std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

// OCCT alone: the shape written to and read back from a file.
void BM_SaveRestoreOcct(benchmark::State& state) {
  bool text = state.range(1) != 0;
  TopoDS_Shape shape = first_star(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FILE* f = std::tmpfile();
    std::ostringstream out;
    if (text)
      BRepTools::Write(shape, out);
    else
      BinTools::Write(shape, out);
    std::string bytes = out.str();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    std::istringstream in(read_all(f));
    TopoDS_Shape back;
    if (text) {
      BRep_Builder b;
      BRepTools::Read(back, in, b);
    } else {
      BinTools::Read(back, in);
    }
    benchmark::DoNotOptimize(back);
    std::fclose(f);
  }
}

void BM_SaveRestoreKernel(benchmark::State& state) {
  bool text = state.range(1) != 0;
  BODY* body = make_body(first_star(static_cast<int>(state.range(0))), false);
  ENTITY_LIST list;
  list.add(body);
  for (auto _ : state) {
    FILE* f = std::tmpfile();
    outcome r = api_save_entity_list(f, text, list);
    std::rewind(f);
    ENTITY_LIST back;
    if (r.ok()) r = api_restore_entity_list(f, text, back);
    if (!r.ok()) state.SkipWithError(find_err_mess(r.error_number()));
    std::fclose(f);
    state.PauseTiming();
    for (int i = 0; i < back.count(); ++i) api_del_entity(back[i]);
    delete_all_delta_states(get_default_stream(), 0);
    state.ResumeTiming();
  }
  api_del_entity(body);
  delete_all_delta_states(get_default_stream(), 0);
}

// Restore, then the first walk of the restored graph, which a restore
// leaves to the first use of the body: the whole cost where the graph is
// used at once.
void BM_RestoreAndWalkKernel(benchmark::State& state) {
  bool text = state.range(1) != 0;
  BODY* body = make_body(first_star(static_cast<int>(state.range(0))), false);
  ENTITY_LIST list;
  list.add(body);
  FILE* f = std::tmpfile();
  if (!api_save_entity_list(f, text, list).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    std::rewind(f);
    ENTITY_LIST back, faces;
    outcome r = api_restore_entity_list(f, text, back);
    if (r.ok()) r = api_get_faces(back[0], faces);
    if (!r.ok()) state.SkipWithError(find_err_mess(r.error_number()));
    benchmark::DoNotOptimize(faces.count());
    state.PauseTiming();
    for (int i = 0; i < back.count(); ++i) api_del_entity(back[i]);
    delete_all_delta_states(get_default_stream(), 0);
    state.ResumeTiming();
  }
  std::fclose(f);
  api_del_entity(body);
  delete_all_delta_states(get_default_stream(), 0);
}

}  // namespace

// 41 x 41 cubes: 10,086 faces in each body.
BENCHMARK(BM_BooleanOcct)->Arg(10)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BooleanKernel)->Arg(10)->Arg(41)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveRestoreOcct)->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveRestoreKernel)->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreAndWalkKernel)->Args({5000, 1})->Args({5000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
