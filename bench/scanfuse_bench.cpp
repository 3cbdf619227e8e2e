// Indexing throughput of scanfuse on synthetic scans of 1 M, 10 M and 50 M
// points, against reading the same LAS file once and reading it and writing
// as many bytes as the index has (the I/O floors; the indexing run of each
// size reports its ratios to the floors of that size), the peak memory of an
// indexing run (in a fresh process, so that each size is measured alone) and
// the digest of each scan's file under a fixed clock.
// bench/scanfuse_compare.sh runs it interleaved with another build's.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pointcloud/scanfuse/indexer.h"
#include "pointcloud/scanfuse/lasreader.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/tempfile.h"
#include "standin/common/text.h"
#include "standin/win/kernel32/paths/foldernames.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvane::PointCloudEngine;

fs::path workFolder() {
  static fs::path folder = [] {
    fs::path f = fs::temp_directory_path() / ("bench-scanfuse-" + std::to_string(getpid()));
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

std::u16string wide(const fs::path& path) { return standin::fromUtf8(path.string()); }

// A LAS file of `count` points of format 3 spread through a 100 m cube.
fs::path syntheticScan(int64_t count) {
  // SCANFUSE_BENCH_SCANS names a folder where the scans are kept between
  // runs (and between builds compared); by default they go with the run.
  const char* kept = std::getenv("SCANFUSE_BENCH_SCANS");
  const fs::path folder = kept != nullptr ? fs::path(kept) : workFolder();
  const fs::path path = folder / ("scan-" + std::to_string(count) + ".las");
  if (fs::exists(path)) return path;
  std::vector<uint8_t> header(227, 0);
  std::memcpy(header.data(), "LASF", 4);
  header[24] = 1, header[25] = 2, header[104] = 3;
  auto put = [&](size_t at, auto value) { std::memcpy(header.data() + at, &value, sizeof value); };
  put(94, uint16_t(227));
  put(96, uint32_t(227));
  put(105, uint16_t(34));
  put(107, uint32_t(count));
  for (int axis = 0; axis < 3; ++axis) {
    put(131 + 8 * axis, 0.001);
    put(155 + 8 * axis, 0.0);
    put(179 + 16 * axis, 100.0);
    put(187 + 16 * axis, 0.0);
  }
  const fs::path partial = fs::path(path.string() + ".part");
  std::ofstream out(partial, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  Random15 random(7);
  std::vector<uint8_t> block;
  uint8_t record[34] = {};
  for (int64_t i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      int32_t v = int32_t(random.below(100001));
      std::memcpy(record + 4 * axis, &v, 4);
    }
    uint16_t intensity = uint16_t(i & 0xff), rgb[3] = {uint16_t(i & 0xff), 80, 160};
    std::memcpy(record + 12, &intensity, 2);
    record[15] = uint8_t(i % 32);
    std::memcpy(record + 28, rgb, 6);
    block.insert(block.end(), record, record + 34);
    if (block.size() > (1 << 22)) {
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
      block.clear();
    }
  }
  out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
  out.close();
  fs::rename(partial, path);
  return path;
}

// Seconds of the last run of each floor by scan size, for the ratios the
// indexing run of the same size reports.
std::map<int64_t, double> gReadSeconds;
std::map<int64_t, double> gReadWriteSeconds;
std::map<int64_t, double> gReadSpillWriteSeconds;

uint64_t readAll(const fs::path& scan, benchmark::State& state) {
  LasReader reader;
  if (!reader.open(wide(scan).c_str())) state.SkipWithError("cannot open the scan");
  double x, y, z;
  uint8_t r, g, b, intensity, custom;
  float nx, ny, nz;
  uint64_t points = 0;
  for (bool more = reader.readFirstEx(x, y, z, r, g, b, intensity, nx, ny, nz, custom); more;
       more = reader.readNextEx(x, y, z, r, g, b, intensity, nx, ny, nz, custom)) {
    ++points;
    benchmark::DoNotOptimize(x);
  }
  reader.close();
  return points;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReadLasOnce(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  uint64_t points = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    points += readAll(scan, state);
    gReadSeconds[state.range(0)] = secondsSince(start);
  }
  state.counters["points_per_second"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

// One read of the scan and a write of as many bytes as its PCG file has
// (20 bytes a point and the header), in 1 MB blocks.
void ReadLasAndWrite(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  const fs::path output = workFolder() / "floor.bin";
  const uint64_t bytes = uint64_t(state.range(0)) * 20 + 21000;
  std::vector<char> block(1 << 20, 1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    readAll(scan, state);
    FILE* out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) state.SkipWithError("cannot write");
    for (uint64_t left = bytes; out != nullptr && left > 0;) {
      const size_t n = size_t(std::min<uint64_t>(left, block.size()));
      std::fwrite(block.data(), 1, n, out);
      left -= n;
    }
    if (out != nullptr) std::fclose(out);
    gReadWriteSeconds[state.range(0)] = secondsSince(start);
  }
  fs::remove(output);
}

// The file traffic of indexing itself: one read of the scan, the same bytes
// as the index's points written to 1,331 spill files in blocks of 256
// records (a 100 m cube at 10 M points gets 11 x 11 x 11 cells), each file
// read back whole, the index written and the spill files removed. No
// binning or ordering: what indexing cannot go below while it spills.
void ReadLasSpillAndWrite(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  const fs::path output = workFolder() / "floor.bin";
  constexpr int kFiles = 1331;
  constexpr size_t kBlock = 256 * 20;
  const uint64_t records = uint64_t(state.range(0));
  std::vector<char> block(kBlock, 1), cell;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    readAll(scan, state);
    std::vector<FILE*> spills;
    for (int i = 0; i < kFiles; ++i) {
      FILE* spill = std::fopen((workFolder() / ("spill" + std::to_string(i))).c_str(), "w+b");
      if (spill == nullptr) break;
      std::setvbuf(spill, nullptr, _IONBF, 0);  // a write per block, as the cells write
      spills.push_back(spill);
    }
    if (spills.size() != kFiles) {
      for (FILE* spill : spills) std::fclose(spill);
      state.SkipWithError("cannot make a spill file");
      break;
    }
    std::vector<uint64_t> bytes(kFiles, 0);
    for (uint64_t left = records * 20, i = 0; left > 0; ++i) {
      const size_t n = size_t(std::min<uint64_t>(left, kBlock));
      std::fwrite(block.data(), 1, n, spills[i % kFiles]);
      bytes[i % kFiles] += n;
      left -= n;
    }
    FILE* out = std::fopen(output.c_str(), "wb");
    for (int i = 0; i < kFiles; ++i) {
      cell.resize(bytes[i]);
      std::rewind(spills[i]);
      if (std::fread(cell.data(), 1, cell.size(), spills[i]) != cell.size()) state.SkipWithError("short read");
      if (out != nullptr) std::fwrite(cell.data(), 1, cell.size(), out);
    }
    if (out != nullptr) std::fclose(out);
    for (int i = 0; i < kFiles; ++i) {
      std::fclose(spills[i]);
      fs::remove(workFolder() / ("spill" + std::to_string(i)));
    }
    gReadSpillWriteSeconds[state.range(0)] = secondsSince(start);
  }
  fs::remove(output);
}

void IndexLas(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  const fs::path output = workFolder() / "out.pcg";
  uint64_t points = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PointCloudEngineStatus status = indexWithBuiltInReader(wide(scan).c_str(), wide(output).c_str(), nullptr, 15);
    seconds = secondsSince(start);
    if (status != PointCloudEngineStatus::Success) state.SkipWithError("indexing failed");
    points += uint64_t(state.range(0));
  }
  state.counters["points_per_second"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
  state.counters["pcg_bytes"] = double(fs::file_size(output));
  // The last run against the last runs of the floors of the same size before it.
  auto ratio = [&](const char* name, const std::map<int64_t, double>& floors) {
    auto floor = floors.find(state.range(0));
    if (floor != floors.end() && floor->second > 0) state.counters[name] = seconds / floor->second;
  };
  ratio("x_read", gReadSeconds);
  ratio("x_read_write", gReadWriteSeconds);
  ratio("x_read_spill_write", gReadSpillWriteSeconds);
}

// The PCG file of the uniform scan under a fixed clock: its SHA-256 (the
// label) against the digest an earlier build wrote (digest_kept is 1 when
// they are the same).
void IndexLasDigest(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  const fs::path output = workFolder() / "digest.pcg";
  static const std::map<int64_t, std::string> kept = {
      {1000000, "4d8910cb98b920d88d55d7d82d2f50d812118c41ab9cb5361aaf0f6fe3e41ccb"},
      {10000000, "9bbd79608c18739f08a6d5dee49026c2ba1ef41ac36f83814e8fe6ce73698b98"},
      {50000000, "3c1f82ce0dc8a7b8f49e8589304679c97194707a4ce5381804707624d6f32568"},
  };
  std::string digest;
  for (auto _ : state) {
    standin::win::test::useManualClock((1710000000ull + 11644473600ull) * 10000000ull);
    PointCloudEngineStatus status = indexWithBuiltInReader(wide(scan).c_str(), wide(output).c_str(), nullptr, 15);
    standin::win::test::useRealClock();
    if (status != PointCloudEngineStatus::Success) state.SkipWithError("indexing failed");
    FILE* pipe = popen(("sha256sum -b '" + output.string() + "'").c_str(), "r");
    char text[65] = {};
    if (pipe == nullptr || std::fread(text, 1, 64, pipe) != 64) state.SkipWithError("no digest");
    if (pipe != nullptr) pclose(pipe);
    digest.assign(text);
  }
  fs::remove(output);
  auto found = kept.find(state.range(0));
  state.counters["digest_kept"] = found != kept.end() && found->second == digest ? 1 : 0;
  state.SetLabel(digest);
}

// The peak resident memory of this process in kB (its own address space
// only), from /proc/self/status.
long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// One indexing run in a fresh process (this program, started again to index
// one scan and report its own peak); its peak resident memory in MB.
void IndexLasPeakMemory(benchmark::State& state) {
  const fs::path scan = syntheticScan(state.range(0));
  const fs::path output = workFolder() / "peak.pcg", report = workFolder() / "peak.txt";
  double peakMb = 0;
  for (auto _ : state) {
    std::string self = fs::read_symlink("/proc/self/exe").string(), flag = "--index-once", in = scan.string(),
                out = output.string(), to = report.string();
    char* arguments[] = {self.data(), flag.data(), in.data(), out.data(), to.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environ) != 0) {
      state.SkipWithError("cannot start the indexing process");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    long kb = -1;
    std::ifstream(report) >> kb;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kb < 0) state.SkipWithError("indexing failed");
    peakMb = double(kb) / 1024;
  }
  fs::remove(output);
  fs::remove(report);
  state.counters["peak_rss_mb"] = peakMb;
  state.counters["scan_mb"] = double(fs::file_size(scan)) / (1 << 20);
}

// The spill files of a grid of `range(0)` cells made one after another in
// the temporary folder, as binning makes them, with the folder name index
// (range(1) = 1) or with a listing of the folder for each new name (0).
void MakeSpillFiles(benchmark::State& state) {
  const int64_t cells = state.range(0);
  standin::win::test::useFolderIndex(state.range(1) != 0);
  std::vector<HANDLE> files;
  for (auto _ : state) {
    for (int64_t i = 0; i < cells; ++i) {
      const WCHAR prefix[4] = {WCHAR(u'a' + i % 26), WCHAR(u'a' + i / 26 % 26), WCHAR(u'a' + i / 676 % 26), 0};
      HANDLE file = createWorkFile(prefix);
      if (file == INVALID_HANDLE_VALUE) {
        state.SkipWithError("cannot make a spill file");
        break;
      }
      files.push_back(file);
    }
    for (HANDLE file : files) CloseHandle(file);
    files.clear();
  }
  standin::win::test::useFolderIndex(true);
  state.counters["files_per_second"] =
      benchmark::Counter(double(cells) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(MakeSpillFiles)
    ->Args({1331, 1})
    ->Args({1331, 0})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Each size's floors run before its indexing run; the sizes are apart so
// that the ratios of a size come from its own floors.
void scanSizes(benchmark::internal::Benchmark* b) { b->Arg(1000000)->Arg(10000000)->Arg(50000000); }
BENCHMARK(ReadLasOnce)->Apply(scanSizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadLasAndWrite)->Apply(scanSizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadLasSpillAndWrite)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IndexLas)->Apply(scanSizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IndexLasPeakMemory)->Apply(scanSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IndexLasDigest)->Apply(scanSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--index-once") {
    const PointCloudEngineStatus status =
        indexWithBuiltInReader(wide(argv[2]).c_str(), wide(argv[3]).c_str(), nullptr, 15);
    std::ofstream(argv[4]) << peakResidentKb() << "\n";
    return status == PointCloudEngineStatus::Success ? 0 : 1;
  }
  // MakeSpillFiles keeps thousands of files open.
  rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(workFolder(), ignored);
  return 0;
}
