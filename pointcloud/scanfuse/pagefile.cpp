/*
 * Moves pages between memory and one work file that is created when a page first goes out. A page
 * gets its place at its first write and keeps it, so later writes go over the old contents. The
 * resident and dirty flags decide whether a call has to touch the file at all; an unchanged page
 * that already has a place is just freed.
 */
#include "pointcloud/scanfuse/pagefile.h"

#include "pointcloud/scanfuse/status.h"
#include "pointcloud/scanfuse/tempfile.h"
#include "win/fileapi.h"

namespace Orvane::PointCloudEngine {

PageFile::~PageFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void PageFile::open() {
  file_ = createWorkFile(u"PBF");
  if (file_ == INVALID_HANDLE_VALUE) fail(PointCloudEngineStatus::SpillFileFailed);
  // This byte takes up offset 0, so pages start at offset 1 and an offset of 0 can mean "no place
  // yet".
  const BYTE mark = 42;
  DWORD written = 0;
  if (!WriteFile(file_, &mark, 1, &written, nullptr) || written != 1) fail(PointCloudEngineStatus::SpillFileFailed);
}

void PageFile::seek(int64_t offset, bool writing) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN)) {
    fail(writing ? PointCloudEngineStatus::SpillFileFailed : PointCloudEngineStatus::NoPoints);
  }
}

void PageFile::newPage(Page& page) {
  page = Page{};
  page.resident = true;
  page.dirty = true;
}

void PageFile::pageOut(Page& page) {
  if (!page.resident) return;
  if (page.offset == 0 || page.dirty) {
    if (file_ == INVALID_HANDLE_VALUE) open();
    if (page.offset == 0) {
      page.offset = nextFree_;
      // Room for a full page is set aside whatever its present size, so a page written with 10
      // points can grow to 512 without running into the next one.
      nextFree_ += int64_t(kPagePoints * sizeof(CellPoint));
    }
    seek(page.offset, true);
    const DWORD bytes = DWORD(page.size * sizeof(CellPoint));
    DWORD written = 0;
    if (bytes > 0 && (!WriteFile(file_, page.memory.data(), bytes, &written, nullptr) || written != bytes)) {
      fail(PointCloudEngineStatus::SpillFileFailed);
    }
  }
  // Assigning a new vector gives the memory back; clear() would keep the capacity.
  page.memory = std::vector<CellPoint>();
  page.resident = false;
  page.dirty = false;
}

void PageFile::pageIn(Page& page) {
  if (page.resident) return;
  page.memory.resize(page.size);
  // With room for a full page, adding points up to 512 does not move the ones already there.
  page.memory.reserve(kPagePoints);
  page.resident = true;
  page.dirty = false;
  if (page.size == 0) return;
  seek(page.offset, false);
  const DWORD bytes = DWORD(page.size * sizeof(CellPoint));
  DWORD read = 0;
  if (!ReadFile(file_, page.memory.data(), bytes, &read, nullptr) || read != bytes) {
    fail(PointCloudEngineStatus::NoPoints);
  }
}

}  // namespace Orvane::PointCloudEngine
