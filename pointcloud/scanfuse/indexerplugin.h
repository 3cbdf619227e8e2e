// The interface of codec plug-ins: a library "PointCloudCodec.<name>.dll" in
// the codec folder exports extern "C" getIndexerPlugin(), which hands out a
// plug-in object; the plug-in makes the codec's point readers.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace Orvane::PointCloudEngine {

// A codec's point reader. The tool never destroys one.
class CodecPointReader {
 public:
  virtual ~CodecPointReader() = default;
  virtual bool open(const WCHAR* path) = 0;
  virtual void close() = 0;
  virtual bool getInfo(double min[3], double max[3], uint64_t& count, int32_t& attributes) = 0;
  virtual bool readFirst(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& custom,
                         float& intensity, float& normalX, float& normalY, float& normalZ) = 0;
  virtual bool readNext(double& x, double& y, double& z, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& custom,
                        float& intensity, float& normalX, float& normalY, float& normalZ) = 0;
};

class IIndexerPlugin {
 public:
  virtual ~IIndexerPlugin() = default;
  // ";"-separated extensions, each with its dot.
  virtual const WCHAR* extensions() = 0;
  // A reader for files of this extension (with its dot), or null.
  virtual CodecPointReader* createReader(const WCHAR* extension) = 0;
  virtual bool supports(const WCHAR* path) = 0;
  // Destroys the plug-in object.
  virtual void release() = 0;
};

}  // namespace Orvane::PointCloudEngine

// The export of a codec library.
extern "C" typedef Orvane::PointCloudEngine::IIndexerPlugin* (*GetIndexerPluginFunction)();
