// Pages of the level-of-detail pass: up to 512 points each, one page file
// shared by all sub-cells of a cell, a fixed place of 512 points in it for
// each page once written.
#pragma once

#include <cstdint>
#include <vector>

#include "pointcloud/scanfuse/cellpoint.h"
#include "win/types.h"

namespace Orvane::PointCloudEngine {

constexpr int kPagePoints = 512;

struct Page {
  std::vector<CellPoint> memory;  // the page's points while it is in memory
  uint32_t size = 0;              // points the page holds
  bool resident = false;
  int64_t offset = 0;  // 0 until first written
  bool dirty = false;
};

// The page file: made in the temporary folder (prefix "PBF") when the first
// page goes out, deleted when closed. A failed write fails with status 7, a
// failed read with status 5.
class PageFile {
 public:
  PageFile() = default;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();

  // An empty page in memory.
  void newPage(Page& page);
  // Writes a page that has no place yet or was changed, then frees its memory.
  void pageOut(Page& page);
  // Memory for the page, read back from its place.
  void pageIn(Page& page);
  // Forgets every page; the file is used again from its start.
  void reuse() { nextFree_ = 1; }

 private:
  void open();
  void seek(int64_t offset, bool writing);

  HANDLE file_ = INVALID_HANDLE_VALUE;
  int64_t nextFree_ = 1;
};

}  // namespace Orvane::PointCloudEngine
