// Codec plug-ins and the built-in ones, and the process's plug-in list.
#pragma once

#include <deque>

#include "pointcloud/scanfuse/indexerplugin.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

// A built-in plug-in over a ";"-separated list of extensions. It makes no
// reader: the indexer makes the built-in reader itself.
class InternalPlugin : public IIndexerPlugin {
 public:
  explicit InternalPlugin(const WCHAR* extensions);
  ~InternalPlugin() override;
  const WCHAR* extensions() override { return extensions_; }
  CodecPointReader* createReader(const WCHAR*) override { return nullptr; }
  // True when the path's extension (with its dot) is one of the list, ignoring case.
  bool supports(const WCHAR* path) override;
  void release() override { delete this; }

 private:
  WCHAR* extensions_;
};

class LASImporter : public InternalPlugin {
 public:
  LASImporter() : InternalPlugin(u".las") {}
};

class XYBImporter : public InternalPlugin {
 public:
  XYBImporter() : InternalPlugin(u".xyb") {}
};

// A loaded codec library. Its plug-in object comes from its export
// "getIndexerPlugin" when first needed; without one the codec supports
// nothing and makes no reader.
class ExternalPlugin : public IIndexerPlugin {
 public:
  explicit ExternalPlugin(HMODULE module) : module_(module) {}
  ~ExternalPlugin() override;
  const WCHAR* extensions() override;
  CodecPointReader* createReader(const WCHAR* extension) override;
  bool supports(const WCHAR* path) override;
  void release() override { delete this; }

 private:
  IIndexerPlugin* codec();

  HMODULE module_;
  IIndexerPlugin* codec_ = nullptr;
};

// Plug-ins in order of insertion and the one the last search found.
class PluginList {
 public:
  PluginList() = default;
  PluginList(const PluginList&) = delete;
  PluginList& operator=(const PluginList&) = delete;
  ~PluginList() { clear(); }
  // Takes each plug-in off the front and releases it; no plug-in is current.
  void clear();

  // Loads every "PointCloudCodec.*.dll" of the folder that loads.
  void loadCodecs(const WCHAR* folder);
  void addBuiltIns();
  // The codecs of `folder`, then the built-ins, the first time only.
  void buildOnce(const WCHAR* folder);

  // The first plug-in that supports the path; each plug-in is current while
  // it is asked. Null (and no current plug-in) when none does.
  IIndexerPlugin* find(const WCHAR* path);
  IIndexerPlugin* current() const { return current_; }
  size_t size() const { return plugins_.size(); }

 private:
  std::deque<IIndexerPlugin*> plugins_;
  IIndexerPlugin* current_ = nullptr;
  bool built_ = false;
};

// The process's list, made on first use and emptied at exit.
PluginList& processPlugins();
// Builds the process's list once (codecs of `folder`, then the built-ins).
// It is emptied at exit before the loader's own state goes, since its codec
// libraries are freed then.
void buildProcessPlugins(const WCHAR* folder);

}  // namespace Orvane::PointCloudEngine

// Export of the tool: the current plug-in of the process's list (null before
// the first search).
extern "C" Orvane::PointCloudEngine::IIndexerPlugin* getCurrentPlugin();
