// Writing a package: createPackage of 1,000 plain files of mixed sizes
// (1 KiB to 4 MiB, sizes spread evenly on a log scale from a fixed seed,
// in ten folders) into an empty destination, against `cp -r` of the same
// tree. Both write the same bytes into the same tree of folders; the ratio
// is what this shows (goal: within 1.5x). The files lie in a folder mapped
// as T:, written once.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bundler/module/classobjects.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "host/ovstring.h"
#include "win/fileapi.h"
#include "standin/win/testing.h"

namespace {

constexpr int kFiles = 1000;
constexpr int kFolders = 10;
constexpr double kSmallest = 1024.0;
constexpr double kLargest = 4.0 * 1024 * 1024;

class Tree {
 public:
  Tree() {
    char folder[] = "/tmp/hf_bundler_package_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    mRoot = folder;
    standin::win::test::mapDrive(u'T', mRoot);
    std::mt19937_64 random(28);
    std::uniform_real_distribution<double> exponent(std::log(kSmallest), std::log(kLargest));
    std::vector<char> bytes(static_cast<size_t>(kLargest));
    for (char& byte : bytes) byte = static_cast<char>(random());
    for (int folderIndex = 0; folderIndex < kFolders; ++folderIndex) {
      std::filesystem::create_directories(mRoot + "/src/d" + std::to_string(folderIndex));
    }
    for (int i = 0; i < kFiles; ++i) {
      const auto size = static_cast<size_t>(std::exp(exponent(random)));
      const size_t offset = random() % (bytes.size() - size + 1);
      const std::string relative = "src/d" + std::to_string(i % kFolders) + "/f" + std::to_string(i) + ".bin";
      std::ofstream(mRoot + "/" + relative, std::ios::binary).write(bytes.data() + offset, static_cast<std::streamsize>(size));
      mTotal += size;
      mPaths.push_back(OvString().format(u"T:\\src\\d%d\\f%d.bin", i % kFolders, i).kwszPtr());
    }
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }
  const std::string& root() const { return mRoot; }
  const std::vector<std::u16string>& paths() const { return mPaths; }
  uint64_t total() const { return mTotal; }
  // An empty destination folder (what an earlier run wrote is removed and
  // the disk given time to settle, so no run pays for the last one's
  // write-back).
  void emptyDestination() const {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot + "/pkg", ignored);
    std::filesystem::create_directories(mRoot + "/pkg");
    sync();
  }

 private:
  std::string mRoot;
  std::vector<std::u16string> mPaths;
  uint64_t mTotal = 0;
};

Tree& tree() {
  static Tree made;
  return made;
}

void BM_CreatePackage(benchmark::State& state) {
  const Tree& files = tree();
  CComPtr<ITransmittalOperation> operation;
  if (FAILED(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                         reinterpret_cast<void**>(&operation)))) {
    state.SkipWithError("no operation");
    return;
  }
  // The package keeps the tree's folders (below DRIVE_T\src), as cp -r
  // does; the layout is chosen before the files are added.
  CComPtr<ITransmittalInfo> settings;
  operation->GetTransmittalInfo(&settings);
  settings->put_KeepFullPaths(1);
  for (const std::u16string& path : files.paths()) {
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    if (operation->AddFile(CComBSTR(path.c_str()), nullptr, 1, &file, &status) != S_OK || status != 0) {
      state.SkipWithError("a file was not added");
      return;
    }
  }
  CComPtr<ITransmittalInfo> info;
  operation->GetTransmittalInfo(&info);
  files.emptyDestination();
  info->put_DestinationFolder(CComBSTR(u"T:\\pkg\\"));
  for (auto _ : state) {
    state.PauseTiming();
    files.emptyDestination();
    state.ResumeTiming();
    if (operation->createPackage() != S_OK) state.SkipWithError("the package failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.total()));
}
BENCHMARK(BM_CreatePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTreeWithCp(benchmark::State& state) {
  const Tree& files = tree();
  const std::string command = "cp -r '" + files.root() + "/src' '" + files.root() + "/pkg/src'";
  for (auto _ : state) {
    state.PauseTiming();
    files.emptyDestination();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.total()));
}
BENCHMARK(BM_CopyTreeWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Windows stand-in's CopyFileW of the same files alone, flat: what the
// package step adds beyond the copies is the difference to the first line.
void BM_CopyFileWAlone(benchmark::State& state) {
  const Tree& files = tree();
  for (auto _ : state) {
    state.PauseTiming();
    files.emptyDestination();
    state.ResumeTiming();
    for (const std::u16string& path : files.paths()) {
      const std::u16string target = u"T:\\pkg\\" + path.substr(path.rfind(u'\\') + 1);
      if (!CopyFileW(path.c_str(), target.c_str(), FALSE)) state.SkipWithError("a copy failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.total()));
}
BENCHMARK(BM_CopyFileWAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
