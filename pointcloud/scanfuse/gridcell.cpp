/*
 * Owns the spill file of a grid cell: makes it at the first spill, appends to it after that, and
 * closes it with the cell.
 */
#include "pointcloud/scanfuse/gridcell.h"

#include <utility>

#include "pointcloud/scanfuse/status.h"
#include "pointcloud/scanfuse/tempfile.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

// The source gives up its handle, so its destructor does not close the file that now belongs to
// the new cell.
GridCell::GridCell(GridCell&& other) noexcept
    : count_(other.count_), waiting_(other.waiting_), spill_(std::exchange(other.spill_, INVALID_HANDLE_VALUE)) {}

GridCell::~GridCell() {
  if (spill_ != INVALID_HANDLE_VALUE) CloseHandle(spill_);
}

void GridCell::spill(const void* points, uint32_t bytes, int64_t x, int64_t y, int64_t z) {
  if (spill_ == INVALID_HANDLE_VALUE) {
    // Positions 26 apart share a letter: x = 1 and x = 27 both give b, so the prefix alone does
    // not identify a cell.
    const WCHAR prefix[4] = {WCHAR(u'a' + x % 26), WCHAR(u'a' + y % 26), WCHAR(u'a' + z % 26), 0};
    spill_ = createWorkFile(prefix);
    if (spill_ == INVALID_HANDLE_VALUE) fail(PointCloudEngineStatus::SpillFileFailed);
  }
  DWORD written = 0;
  if (!WriteFile(spill_, points, bytes, &written, nullptr) || written != bytes) {
    fail(PointCloudEngineStatus::SpillFileFailed);
  }
}

}  // namespace Orvane::PointCloudEngine
