// A codec whose entry throws: it supports nothing.
#include <stdexcept>

namespace Orvane::PointCloudEngine {
class IIndexerPlugin;
}

extern "C" Orvane::PointCloudEngine::IIndexerPlugin* getIndexerPlugin() {
  throw std::runtime_error("codec cannot start");
}
