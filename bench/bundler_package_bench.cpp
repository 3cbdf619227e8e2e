// Writing a package: createPackage of a tree of plain files into an empty
// destination, against `cp -r` and `rsync -a` of the same tree, in the same
// run, at 2,200, 8,800 and 35,200 files. The tree is folders of eleven
// files (one of 64 KiB to 1 MiB, ten of 1 KiB to 128 KiB, sizes spread
// evenly on a log scale from a fixed seed), packaged with full paths so that
// the package keeps the tree as the copies do. Each repetition runs the
// three one after another, each into an emptied destination with the page
// cache warm; the counters are the medians of the ratios (goal: x_cp at
// most 1.3). Every packaged byte is checked against its source once.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bundler/module/classobjects.h"
#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "host/ovstring.h"
#include "standin/win/testing.h"

extern char** environ;

namespace {

constexpr int kFilesPerFolder = 11;
constexpr int kFoldersPerGroup = 50;

class Tree {
 public:
  explicit Tree(int files) {
    char folder[] = "/tmp/hf_bundler_package_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    mRoot = folder;
    std::mt19937_64 random(28);
    std::vector<char> bytes(1 << 20);
    for (char& byte : bytes) byte = static_cast<char>(random());
    auto sizeBetween = [&](double smallest, double largest) {
      std::uniform_real_distribution<double> exponent(std::log(smallest), std::log(largest));
      return static_cast<size_t>(std::exp(exponent(random)));
    };
    for (int i = 0; i < files; ++i) {
      const int folderIndex = i / kFilesPerFolder;
      const bool first = i % kFilesPerFolder == 0;
      const std::string relative = "src/g" + std::to_string(folderIndex / kFoldersPerGroup) + "/d" +
                                   std::to_string(folderIndex) + "/f" + std::to_string(i) + (first ? ".dat" : ".png");
      if (first) std::filesystem::create_directories(std::filesystem::path(mRoot + "/" + relative).parent_path());
      const size_t size = first ? sizeBetween(64 * 1024.0, 1024 * 1024.0) : sizeBetween(1024.0, 128 * 1024.0);
      const size_t offset = random() % (bytes.size() - size + 1);
      std::ofstream(mRoot + "/" + relative, std::ios::binary).write(bytes.data() + offset, static_cast<std::streamsize>(size));
      mTotal += size;
      mRelative.push_back(relative);
    }
  }
  ~Tree() {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }
  const std::string& root() const { return mRoot; }
  const std::vector<std::string>& relative() const { return mRelative; }
  uint64_t total() const { return mTotal; }
  // An empty destination folder. What an earlier run wrote is removed, and
  // its pages with it, so that no run pays for another's write-back.
  void emptyDestination() const {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot + "/pkg", ignored);
    std::filesystem::create_directories(mRoot + "/pkg");
  }

 private:
  std::string mRoot;
  std::vector<std::string> mRelative;
  uint64_t mTotal = 0;
};

// One tree on disk at a time.
Tree& treeOf(int files) {
  static std::unique_ptr<Tree> made;
  static int madeFiles = 0;
  if (!made || madeFiles != files) {
    made.reset();
    made = std::make_unique<Tree>(files);
    madeFiles = files;
  }
  return *made;
}

bool sameBytes(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  if (!x || !y) return false;
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Every source file has one copy in the package, with its bytes (the file
// names are unique in the tree, so they find their copies); empty, or what
// differs.
std::string packageDifference(const Tree& tree) {
  std::map<std::string, std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root() + "/pkg"))
    if (entry.is_regular_file()) written[entry.path().filename().string()] = entry.path().string();
  if (written.size() != tree.relative().size())
    return std::to_string(written.size()) + " files written for " + std::to_string(tree.relative().size());
  for (const std::string& relative : tree.relative()) {
    auto it = written.find(std::filesystem::path(relative).filename().string());
    if (it == written.end()) return relative + " not written";
    if (!sameBytes(tree.root() + "/" + relative, it->second)) return relative + " differs";
  }
  return {};
}

// Runs a program without a shell; true when it exits with 0.
bool run(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <class F>
double secondsOf(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void BM_PackageAgainstCopies(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Tree& tree = treeOf(count);
  standin::win::test::mapDrive(u'T', tree.root());
  CComPtr<ITransmittalOperation> operation;
  if (FAILED(bundler::createModuleObject(CLSID_TransmittalOperation, ITransmittalOperation::iid(),
                                         reinterpret_cast<void**>(&operation)))) {
    state.SkipWithError("no operation");
    return;
  }
  CComPtr<ITransmittalInfo> info;
  operation->GetTransmittalInfo(&info);
  info->put_KeepFullPaths(1);
  for (const std::string& relative : tree.relative()) {
    std::u16string path = u"T:\\";
    for (char c : relative) path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    CComPtr<ITransmittalFile> file;
    LONG status = -1;
    if (operation->AddFile(CComBSTR(path.c_str()), nullptr, 1, &file, &status) != S_OK || status != 0) {
      state.SkipWithError("a file was not added");
      return;
    }
  }
  // The destination must exist when it is set.
  tree.emptyDestination();
  if (FAILED(info->put_DestinationFolder(CComBSTR(u"T:\\pkg\\")))) {
    state.SkipWithError("no destination");
    return;
  }
  const std::string source = tree.root() + "/src";
  const std::string target = tree.root() + "/pkg/src";
  std::vector<double> packages, cps, rsyncs;
  bool checked = false;
  for (auto _ : state) {
    tree.emptyDestination();
    HRESULT packaged = S_OK;
    const double package = secondsOf([&] { packaged = operation->createPackage(); });
    if (packaged != S_OK) {
      static std::string failure;
      failure = "the package failed: " + std::to_string(static_cast<unsigned long>(packaged));
      state.SkipWithError(failure.c_str());
      break;
    }
    if (!checked) {
      static std::string difference;
      difference = packageDifference(tree);
      if (!difference.empty()) state.SkipWithError(difference.c_str());
      checked = true;
    }
    tree.emptyDestination();
    const double cp = secondsOf([&] {
      if (!run({"cp", "-r", source, target})) state.SkipWithError("cp failed");
    });
    tree.emptyDestination();
    const double rsync = secondsOf([&] {
      if (!run({"rsync", "-a", source + "/", target + "/"})) state.SkipWithError("rsync failed");
    });
    state.SetIterationTime(package);
    packages.push_back(package);
    cps.push_back(cp);
    rsyncs.push_back(rsync);
  }
  std::vector<double> toCp, toRsync;
  for (size_t i = 0; i < packages.size(); ++i) {
    toCp.push_back(packages[i] / cps[i]);
    toRsync.push_back(packages[i] / rsyncs[i]);
  }
  state.counters["x_cp"] = median(toCp);
  state.counters["x_rsync"] = median(toRsync);
  // The spread of the ratios over the interleaved runs.
  if (!toCp.empty()) {
    state.counters["x_cp_min"] = *std::min_element(toCp.begin(), toCp.end());
    state.counters["x_cp_max"] = *std::max_element(toCp.begin(), toCp.end());
    state.counters["x_rsync_min"] = *std::min_element(toRsync.begin(), toRsync.end());
    state.counters["x_rsync_max"] = *std::max_element(toRsync.begin(), toRsync.end());
  }
  state.counters["cp_ms"] = median(cps) * 1e3;
  state.counters["rsync_ms"] = median(rsyncs) * 1e3;
  state.counters["MB"] = static_cast<double>(tree.total()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tree.total()));
}
BENCHMARK(BM_PackageAgainstCopies)
    ->Arg(2200)
    ->Arg(8800)
    ->Arg(35200)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
