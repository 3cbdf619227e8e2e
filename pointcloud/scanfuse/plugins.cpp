/*
 * Keeps an ordered list of point format plug-ins, codec libraries first and built-ins after them,
 * and finds the one that takes a given path. The process's list is filled once from a folder; a
 * search then walks it from the front and leaves the match in current_, which the exported
 * getCurrentPlugin() reads. The list owns its plug-ins and lets go of them through release().
 */
#include "pointcloud/scanfuse/plugins.h"

#include <cstdlib>
#include <string>

#include "win/fileapi.h"
#include "win/libloader.h"
#include "win/wstring.h"

namespace Orvane::PointCloudEngine {

// _wcsdup allocates with malloc, so the destructor pairs it with free; when the copy fails,
// supports() answers false.
InternalPlugin::InternalPlugin(const WCHAR* extensions) : extensions_(_wcsdup(extensions)) {}

InternalPlugin::~InternalPlugin() { free(extensions_); }

bool InternalPlugin::supports(const WCHAR* path) {
  if (!path || !extensions_) return false;
  WCHAR extension[_MAX_EXT];
  if (_wsplitpath_s(path, nullptr, 0, nullptr, 0, nullptr, 0, extension, _MAX_EXT) != 0) return false;
  std::u16string list = extensions_;
  size_t start = 0;
  // With ".e57;.PTS;;.ptx" the entries start at 0, 5, 10 and 11. The one at 10 is empty and
  // skipped, so a path without an extension cannot match it; after the last entry start is 16,
  // past the size of 15.
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string entry = list.substr(start, end - start);
    if (!entry.empty() && _wcsicmp(entry.c_str(), extension) == 0) return true;
    start = end + 1;
  }
  return false;
}

ExternalPlugin::~ExternalPlugin() {
  // The codec object's code lives in the library, so the object goes before the library is
  // unloaded.
  if (codec_) codec_->release();
  FreeLibrary(module_);
}

IIndexerPlugin* ExternalPlugin::codec() {
  if (!codec_) {
    // Only a non-null object is kept: after a missing export or a throw, the next call tries
    // again.
    auto entry = reinterpret_cast<GetIndexerPluginFunction>(GetProcAddress(module_, "getIndexerPlugin"));
    if (entry) {
      try {
        codec_ = entry();
      } catch (...) {
        codec_ = nullptr;
      }
    }
  }
  return codec_;
}

// A codec that throws answers as one without a plug-in object would.
const WCHAR* ExternalPlugin::extensions() {
  try {
    IIndexerPlugin* plugin = codec();
    return plugin ? plugin->extensions() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

CodecPointReader* ExternalPlugin::createReader(const WCHAR* extension) {
  try {
    IIndexerPlugin* plugin = codec();
    return plugin ? plugin->createReader(extension) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

bool ExternalPlugin::supports(const WCHAR* path) {
  try {
    IIndexerPlugin* plugin = codec();
    return plugin ? plugin->supports(path) : false;
  } catch (...) {
    return false;
  }
}

void PluginList::clear() {
  while (!plugins_.empty()) {
    IIndexerPlugin* plugin = plugins_.front();
    plugins_.pop_front();
    plugin->release();
  }
  current_ = nullptr;
}

void PluginList::loadCodecs(const WCHAR* folder) {
  std::u16string base = folder ? folder : u"";
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((base + u"PointCloudCodec.*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // Lets the libraries a codec depends on be found in the folder; the null after the loop
    // restores the default search order.
    SetDllDirectoryW(folder);
    HMODULE module = LoadLibraryExW((base + found.cFileName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module) plugins_.push_back(new ExternalPlugin(module));
  } while (FindNextFileW(search, &found));
  SetDllDirectoryW(nullptr);
  FindClose(search);
}

void PluginList::addBuiltIns() {
  plugins_.push_back(new LASImporter);
  plugins_.push_back(new XYBImporter);
}

void PluginList::buildOnce(const WCHAR* folder) {
  if (built_) return;
  // Stays set through clear(), so an emptied list is not filled again.
  built_ = true;
  loadCodecs(folder);
  addBuiltIns();
}

IIndexerPlugin* PluginList::find(const WCHAR* path) {
  for (IIndexerPlugin* plugin : plugins_) {
    current_ = plugin;
    if (plugin->supports(path)) return plugin;
  }
  current_ = nullptr;
  return nullptr;
}

PluginList& processPlugins() {
  static PluginList* list = new PluginList;  // emptied by buildProcessPlugins' exit handler, never destroyed
  return *list;
}

void buildProcessPlugins(const WCHAR* folder) {
  static bool built = false;
  if (built) return;
  built = true;
  processPlugins().buildOnce(folder);
  // Exit handlers run in reverse order of registration, so registering after the load puts clear()
  // ahead of handlers registered before it.
  std::atexit([] { processPlugins().clear(); });
}

}  // namespace Orvane::PointCloudEngine

extern "C" Orvane::PointCloudEngine::IIndexerPlugin* getCurrentPlugin() {
  return Orvane::PointCloudEngine::processPlugins().current();
}
