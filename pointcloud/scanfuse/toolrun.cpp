/*
 * Turns a command line into one indexing or import run and returns its result as the exit code.
 * wmain parses the arguments, then runTool builds the plugins from the codec folder, which comes
 * before the lookups that each path makes for its inputs. The number of inputs and the extension
 * of the output choose the path. An ISD output goes through the engine wrapper, by way of
 * temporary files when there are several inputs; other outputs are indexed from point readers.
 */
#include "pointcloud/scanfuse/toolrun.h"

#include <memory>
#include <string>
#include <vector>

#include "pcengine/lumbrixwrapper.h"
#include "pointcloud/scanfuse/codecreader.h"
#include "pointcloud/scanfuse/indexer.h"
#include "pointcloud/scanfuse/plugins.h"
#include "pointcloud/scanfuse/progress.h"
#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/wstring.h"

namespace Orvane::PointCloudEngine {
namespace {

using WString = std::u16string;

bool isIsdPath(const WString& path) {
  // The length test keeps the pointer inside the string for paths shorter than the extension.
  return path.size() >= 4 && _wcsicmp(path.c_str() + path.size() - 4, u".isd") == 0;
}

// The extension with its dot, as _wsplitpath gives it.
WString extensionOf(const WString& path) {
  WCHAR extension[_MAX_EXT] = {};
  _wsplitpath_s(path.c_str(), nullptr, 0, nullptr, 0, nullptr, 0, extension, _MAX_EXT);
  return extension;
}

// "IndexCodecs" in the program's folder.
WString defaultCodecFolder() {
  WCHAR program[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  WCHAR drive[_MAX_DRIVE] = {}, folder[_MAX_DIR] = {};
  // A length of MAX_PATH means the name was cut off. On that or a failure drive and folder stay
  // empty, and the result is the relative "IndexCodecs". Otherwise C:\Tools\scanfuse.exe gives
  // "C:" and "\Tools\", whose trailing backslash already separates the folder name.
  if (length > 0 && length < MAX_PATH)
    _wsplitpath_s(program, drive, _MAX_DRIVE, folder, _MAX_DIR, nullptr, 0, nullptr, 0);
  return WString(drive) + folder + u"IndexCodecs";
}

PCE_Error nullPlugin() {
  wprintf(u"%s", u"null plugin");
  return PCE_UnknownFileType;
}

PCE_Error runOne(const IndexerArgs& args, const WString& input, uint32_t mask) {
  // The lookup precedes the ISD test, so an input without a plugin is refused for ISD output too,
  // although the import itself does not use the plugin.
  IIndexerPlugin* plugin = processPlugins().find(input.c_str());
  if (!plugin) return nullPlugin();
  if (isIsdPath(args.outputPath)) return LumbrixWrapper::importFile(input, args.outputPath);

  IndexProgress progress(args.semaphoreName.c_str());
  PointCloudEngineStatus status;
  // A plugin may return no reader; the file then goes to the built-in one.
  if (CodecPointReader* codecReader = plugin->createReader(extensionOf(input).c_str())) {
    CodecReader reader(codecReader);
    IReader* readers[1] = {&reader};
    const WCHAR* inputs[1] = {input.c_str()};
    status = indexWithReaders(inputs, args.outputPath.c_str(), readers, 1, &progress, mask);
  } else {
    status = indexWithBuiltInReader(input.c_str(), args.outputPath.c_str(), &progress, mask);
  }
  return exitCodeFor(status);
}

// Keeps readers and paths parallel: entry i of both belongs to input i, and a null reader marks an
// input whose plugin supplied none. The raw pointers stay valid because wrappers holds each reader
// on the heap and inputs is not changed during the run.
PCE_Error runSeveralIntoPcg(const IndexerArgs& args, const std::vector<WString>& inputs, uint32_t mask) {
  std::vector<std::unique_ptr<CodecReader>> wrappers;
  std::vector<IReader*> readers;
  std::vector<const WCHAR*> paths;
  for (const WString& input : inputs) {
    IIndexerPlugin* plugin = processPlugins().find(input.c_str());
    if (!plugin) return PCE_UnknownFileType;
    CodecPointReader* codecReader = plugin->createReader(extensionOf(input).c_str());
    if (codecReader) wrappers.push_back(std::make_unique<CodecReader>(codecReader));
    readers.push_back(codecReader ? wrappers.back().get() : nullptr);
    paths.push_back(input.c_str());
  }
  PointCloudEngineStatus status;
  {
    IndexProgress progress(args.semaphoreName.c_str());
    status = indexWithReaders(paths.data(), args.outputPath.c_str(), readers.data(), readers.size(), &progress, mask);
    // Destroys the readers while progress still exists, the same order that the declarations in
    // runOne give.
    wrappers.clear();
  }
  return exitCodeFor(status);
}

// Imports each input into its own temporary ISD, then merges these in input order. The first
// failure ends the loop, and its code is returned after the clean-up.
PCE_Error runSeveralIntoIsd(const IndexerArgs& args, const std::vector<WString>& inputs) {
  std::vector<WString> temporaries;
  // Captures the list by reference, so a call deletes whatever has been registered by then. A path
  // whose file was not created does no harm, as the result of the deletion is ignored.
  auto removeTemporaries = [&] {
    for (const WString& path : temporaries) DeleteFileW(path.c_str());
  };
  PCE_Error result = PCE_Ok;
  for (const WString& input : inputs) {
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW returns 0 on failure and the needed size when the buffer is too small, hence
    // both length tests. The 0 passed to GetTempFileNameW makes the system pick a unique name and
    // create an empty file under it.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, u"KWBX", 0, name) == 0) {
      result = PCE_FileNotCreated;
      break;
    }
    // Registered before the import, so that a partly written file is removed if the import fails.
    temporaries.push_back(WString(name) + u".isd");
    if (!processPlugins().find(input.c_str())) {
      removeTemporaries();
      return nullPlugin();
    }
    result = LumbrixWrapper::importFile(input, temporaries.back());
    if (result != PCE_Ok) break;
  }
  if (result == PCE_Ok) result = LumbrixWrapper::mergeFiles(temporaries, args.outputPath);
  removeTemporaries();
  return result;
}

}  // namespace

PCE_Error runTool(const IndexerArgs& args) {
  const uint32_t mask = args.attributeMask();
  const WString folder = args.codecFolder.empty() ? defaultCodecFolder() : args.codecFolder;
  buildProcessPlugins(folder.c_str());
  const std::vector<WString> inputs = args.inputs;
  // Tested before the extension, because runOne handles ISD output itself and needs no temporary
  // file or merge.
  if (inputs.size() == 1) return runOne(args, inputs.front(), mask);
  if (isIsdPath(args.outputPath)) return runSeveralIntoIsd(args, inputs);
  return runSeveralIntoPcg(args, inputs, mask);
}

}  // namespace Orvane::PointCloudEngine

namespace {

constexpr const WCHAR* kUsage[] = {
    u"\n   Orvane point cloud indexer tool - import raw scan files to pcg or isd files\n\n",
    u"       g           GUID of Semaphore object for communication between Tessaro and scanfuse.exe\n",
    u"       p           Path of the codec plugins\n",
    u"                   Default path is \"$(scanfuse.exe)\\IndexCodecs\"\n",
    u"       o           Output indexed file\n",
    u"       i           Input raw scan files\n",
    u"                   Allow multiple input files for merging into one PCG or ISD file\n",
    u"       RGB         Index with RGB attribute\n",
    u"       Intensity   Index with intensity attribute\n",
    u"       Normal      Index with normal attribute\n",
    u"       Custom      Index with custom attribute\n",
};

}  // namespace

int wmain(int argc, WCHAR** argv) {
  using namespace Orvane::PointCloudEngine;
  if (argc <= 1) {
    for (const WCHAR* line : kUsage) wprintf(u"%s", line);
    return 1;
  }
  IndexerArgs args;
  // Starts at 1 to leave out the program name.
  for (int i = 1; i < argc; ++i) args.arguments.emplace_back(argv[i]);
  if (!parseCommandLine(args)) {
    wprintf(u"%s", u"parse fail");
    return 1;
  }
  return runTool(args);
}
