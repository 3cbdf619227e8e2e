/*
 * Turns one or more scans into a single PCG file. runIndexer settles a reader for each input and
 * passes the list to an IndexBuilder, whose run() describes the inputs, creates the output, sizes
 * a grid over the merged box, bins the points into the pool and has the result written. Binning
 * takes its points from a ScanDecoder, a bounded ring of batches that a second thread fills. The
 * inputs may be read several times, since a box that misses a point or an overfull cell starts
 * binning again with a new layout. Failures travel as IndexFailure exceptions and become a status
 * in run().
 */
#include "pointcloud/scanfuse/indexer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "pointcloud/scanfuse/binpool.h"
#include "pointcloud/scanfuse/cellpoint.h"
#include "pointcloud/scanfuse/grid.h"
#include "pointcloud/scanfuse/lasreader.h"
#include "pointcloud/scanfuse/lodorder.h"
#include "pointcloud/scanfuse/normalid.h"
#include "pointcloud/scanfuse/pcglayout.h"
#include "pointcloud/scanfuse/pcgwriter.h"
#include "pointcloud/scanfuse/random15.h"
#include "pointcloud/scanfuse/xybreader.h"
#include "win/fileapi.h"
#include "win/system.h"
#include "win/wstring.h"

namespace Orvane::PointCloudEngine {
namespace {

constexpr uint64_t kRefineLargestCell = 1500000;
constexpr uint64_t kRefineCellLimit = 900000;
constexpr uint32_t kAllAttributes = kAttributeColour | kAttributeIntensity | kAttributeNormal | kAttributeCustom;

struct PointData {
  double x, y, z;
  uint8_t red, green, blue, intensity, custom;
  float normalX, normalY, normalZ;
  bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// Every point of a reader, through readFirstEx/readNextEx when it offers
// them; an exception from a read gives status 5.
template <class Visit>
void readPoints(IReader* reader, Visit&& visit) {
  IReader2* extended = dynamic_cast<IReader2*>(reader);
  PointData p{};
  auto read = [&](bool first) {
    // p is reused for every point and the plain interface never writes these fields, so they are
    // cleared before each read.
    p.intensity = p.custom = 0;
    p.normalX = p.normalY = p.normalZ = 0;
    try {
      if (extended) {
        return first ? extended->readFirstEx(p.x, p.y, p.z, p.red, p.green, p.blue, p.intensity, p.normalX, p.normalY,
                                             p.normalZ, p.custom)
                     : extended->readNextEx(p.x, p.y, p.z, p.red, p.green, p.blue, p.intensity, p.normalX, p.normalY,
                                            p.normalZ, p.custom);
      }
      return first ? reader->readFirst(p.x, p.y, p.z, p.red, p.green, p.blue)
                   : reader->readNext(p.x, p.y, p.z, p.red, p.green, p.blue);
    } catch (...) {
      fail(PointCloudEngineStatus::NoPoints);
    }
  };
  // The first-point call is what restarts a scan, and the later passes of bin() and
  // rebuildBounds() rely on it. visit runs outside the try block above, so an exception it throws
  // keeps its type.
  for (bool more = read(true); more; more = read(false)) visit(p);
}

// Reads the inputs on a thread of its own, ahead of binning: batches of
// points of one input each, in reading order. A failed read reaches the
// consumer after the points read before it.
class ScanDecoder {
 public:
  struct Batch {
    std::vector<PointData> points;
    size_t input = 0;
  };

  // readers_ is held by reference, so the vector must outlive the decoder. No other code may use
  // the readers until the destructor has joined the thread.
  explicit ScanDecoder(const std::vector<IReader*>& readers) : readers_(readers), thread_([this] { run(); }) {}
  ScanDecoder(const ScanDecoder&) = delete;
  ScanDecoder& operator=(const ScanDecoder&) = delete;
  // Wakes a thread waiting in take(), which then throws Stopped. A thread busy reading goes on
  // until it next asks for a batch, so the join can last as long as the reads for the rest of one
  // batch.
  ~ScanDecoder() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The next batch, null at the end; throws a read's failure in its place.
  // The batch stays valid until the next call.
  const Batch* next() {
    std::unique_lock lock(mutex_);
    // The batch given out by the previous call is released only now. first_ moves up as ready_
    // goes down, so first_ + ready_, the slot the other thread is filling, stays the same modulo
    // kBatches.
    if (held_) {
      held_ = false;
      first_ = (first_ + 1) % kBatches;
      --ready_;
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return ready_ > 0 || done_; });
    if (ready_ > 0) {
      held_ = true;
      return &batches_[first_];
    }
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return nullptr;
  }

 private:
  // At most 8 x 16384 = 131072 points wait in memory, counting the batch the consumer holds and
  // the one being filled.
  static constexpr size_t kBatches = 8;
  static constexpr size_t kBatchPoints = 16384;
  // Thrown by take() to unwind run() out of a reader's loop once the consumer has gone; it is no
  // failure and leaves failure_ empty.
  struct Stopped {};

  void run() {
    std::exception_ptr failure;
    try {
      for (size_t i = 0; i < readers_.size(); ++i) {
        Batch* batch = take(i);
        readPoints(readers_[i], [&](const PointData& p) {
          batch->points.push_back(p);
          if (batch->points.size() == kBatchPoints) {
            hand();
            batch = take(i);
          }
        });
        hand();
      }
    } catch (const Stopped&) {
    } catch (...) {
      failure = std::current_exception();
    }
    // Failure and end are set under one lock, so next() cannot see done_ without the failure that
    // caused it.
    std::lock_guard lock(mutex_);
    failure_ = failure;
    done_ = true;
    changed_.notify_all();
  }
  // The batch to fill, once one is free.
  Batch* take(size_t input) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_ < kBatches || stop_; });
    if (stop_) throw Stopped{};
    // The slot after the filled ones. It is not yet counted in ready_, so the reading thread can
    // fill it without holding the lock.
    Batch& batch = batches_[(first_ + ready_) % kBatches];
    batch.points.clear();
    batch.points.reserve(kBatchPoints);
    batch.input = input;
    return &batch;
  }
  void hand() {
    std::lock_guard lock(mutex_);
    // An empty batch is not counted and its slot is taken again. This happens for an input without
    // points and for one of exactly 32768 points, whose third batch stays empty.
    if (!batches_[(first_ + ready_) % kBatches].points.empty()) ++ready_;
    changed_.notify_all();
  }

  const std::vector<IReader*>& readers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch batches_[kBatches];
  size_t first_ = 0;  // the oldest filled batch
  size_t ready_ = 0;  // filled batches, the consumer's included
  bool held_ = false;
  bool done_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;
  // Declared last, since members are initialised in order and run() uses the others as soon as the
  // thread starts.
  std::thread thread_;
};

// The difference of two large doubles can pass the float range, and converting such a value is
// undefined, so it is held to FLT_MAX. Clamping would let a NaN through; bin() has left those
// points out by then.
float offsetFromCentre(double value, double centre) {
  return static_cast<float>(std::clamp(value - centre, -double(FLT_MAX), double(FLT_MAX)));
}

std::unique_ptr<IReader> builtInReaderFor(const WCHAR* path) {
  size_t length = wcslen(path);
  if (length < 4) return nullptr;
  const WCHAR* extension = path + length - 4;
  if (_wcsicmp(extension, u".las") == 0) return std::make_unique<LasReader>();
  if (_wcsicmp(extension, u".xyb") == 0) return std::make_unique<XYBReader>();
  return nullptr;
}

// The indexing record of one run.
class IndexBuilder {
 public:
  IndexBuilder(IPointCloudEngineProgress* progress, uint32_t requested) : progress_(progress), requested_(requested) {}
  PointCloudEngineStatus run(const WCHAR* const* inputs, std::vector<IReader*> readers, const WCHAR* output);

 private:
  PointCloudEngineStatus describeInputs(const WCHAR* const* inputs);
  void closeReaders();
  void index();
  void binAndRefine();
  uint64_t bin();
  void rebuildBounds();
  void writeFile();
  CellPoint record(const PointData& p, uint32_t attributes) const;

  uint64_t total_ = 0;
  std::vector<IReader*> readers_;
  std::vector<bool> opened_;
  std::vector<uint32_t> readerAttributes_;
  std::vector<uint64_t> readerCounts_;  // the points each input's header counts
  IPointCloudEngineProgress* progress_;
  std::unique_ptr<BinningPool> pool_;
  GridLayout layout_{};
  double min_[3] = {};
  double max_[3] = {};
  uint64_t fileId_ = 0;
  double unitFactor_ = 0;
  uint32_t requested_;
  uint32_t available_ = 0;
  LodTuning tuning_;
  uint64_t largestCell_ = 0;
  HANDLE output_ = INVALID_HANDLE_VALUE;
};

PointCloudEngineStatus IndexBuilder::run(const WCHAR* const* inputs, std::vector<IReader*> readers,
                                         const WCHAR* output) {
  readers_ = std::move(readers);
  opened_.assign(readers_.size(), false);
  readerAttributes_.assign(readers_.size(), 0);
  readerCounts_.assign(readers_.size(), 0);
  try {
    // The file takes its unit from the first input, asked for before any input is opened. On
    // failure there is nothing to close yet.
    unitFactor_ = readers_[0]->unitFactor();
  } catch (...) {
    return PointCloudEngineStatus::InputNotOpened;
  }
  PointCloudEngineStatus status = describeInputs(inputs);
  if (status == PointCloudEngineStatus::Success && total_ == 0) status = PointCloudEngineStatus::NoPoints;
  if (status == PointCloudEngineStatus::Success) {
    // Opened only after all inputs have been described and counted, because CREATE_ALWAYS empties
    // an existing file and a bad input has to leave it as it was.
    output_ =
        CreateFileW(output, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output_ == INVALID_HANDLE_VALUE) status = PointCloudEngineStatus::OutputNotCreated;
  }
  if (status == PointCloudEngineStatus::Success) {
    try {
      // Seeded before the file id is drawn, so that each run's id differs.
      processRandom().seed(static_cast<uint32_t>(_time64(nullptr)));
      Random15& random = processRandom();
      uint64_t r1 = random.next(), r2 = random.next(), r3 = random.next(), r4 = random.next();
      fileId_ = r1 << 48 | r2 << 32 | r3 << 16 | r4;
      index();
      writeFile();
    } catch (const IndexFailure& failure) {
      status = failure.status;
    } catch (const std::bad_alloc&) {
      status = PointCloudEngineStatus::OutOfMemory;
    } catch (const std::length_error&) {
      status = PointCloudEngineStatus::OutOfMemory;
    }
    // Closed before the delete, since the handle was opened without sharing and Windows would
    // refuse to delete the file while it is open.
    CloseHandle(output_);
    if (status != PointCloudEngineStatus::Success) DeleteFileW(output);
  }
  pool_.reset();
  closeReaders();
  return status;
}

PointCloudEngineStatus IndexBuilder::describeInputs(const WCHAR* const* inputs) {
  for (int axis = 0; axis < 3; ++axis) {
    min_[axis] = 1e30;
    max_[axis] = -1e30;
  }
  total_ = 0;
  for (size_t i = 0; i < readers_.size(); ++i) {
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    uint64_t count = 0;
    int32_t attributes = 0;
    bool described = false;
    try {
      opened_[i] = readers_[i]->open(inputs[i]);
      described = opened_[i] && readers_[i]->getInfo(low, high, count, attributes);
    } catch (...) {
      described = false;
    }
    if (!described) return PointCloudEngineStatus::InputNotOpened;
    readerAttributes_[i] = uint32_t(attributes) & kAllAttributes;
    readerCounts_[i] = count;
    available_ |= readerAttributes_[i];
    for (int axis = 0; axis < 3; ++axis) {
      // Both corners are tried against both bounds, so swapped corners still work: low 5 and high
      // 2 give 2 to 5. A NaN corner compares false and is skipped.
      for (double value : {low[axis], high[axis]}) {
        if (value < min_[axis]) min_[axis] = value;
        if (value > max_[axis]) max_[axis] = value;
      }
    }
    // Saturates instead of wrapping, as a wrapped sum could be 0 and end the run as empty.
    total_ = count > UINT64_MAX - total_ ? UINT64_MAX : total_ + count;
  }
  widenDegenerateBox(min_, max_);
  return PointCloudEngineStatus::Success;
}

void IndexBuilder::closeReaders() {
  for (size_t i = 0; i < readers_.size(); ++i) {
    if (!opened_[i]) continue;
    try {
      readers_[i]->close();
    } catch (...) {
    }
  }
}

// Sizing and binning over the readers' box; when a point lies outside it (or
// the box cannot carry a grid), the box is rebuilt from the points and the
// grid sized and binned once more.
void IndexBuilder::index() {
  bool sized = sizeGrid(min_, max_, total_, layout_);
  try {
    // Takes the same path as a stray point: the catch below goes on to rebuild the box.
    if (!sized) fail(PointCloudEngineStatus::PointOutOfBounds);
    binAndRefine();
    return;
  } catch (const IndexFailure& failure) {
    if (failure.status != PointCloudEngineStatus::PointOutOfBounds) throw;
  }
  rebuildBounds();
  if (!sizeGrid(min_, max_, total_, layout_)) fail(PointCloudEngineStatus::OutOfMemory);
  // A point outside even the rebuilt box, possible when a reader delivers different points on a
  // later pass, is not caught here and ends the run.
  binAndRefine();
}

void IndexBuilder::binAndRefine() {
  uint64_t largest = bin();
  // One refinement at most, so a cell may stay above the limit. With 2100000 points in one cell of
  // an 11 x 11 x 11 grid, 2100000 > 1500000 and 1331 < 900000, so smaller cells are tried.
  // refineGrid works on a copy, which leaves layout_ matching the pool when it declines.
  if (largest > kRefineLargestCell && layout_.cellCount() < kRefineCellLimit) {
    GridLayout refined = layout_;
    if (refineGrid(largest, refined)) {
      pool_.reset();
      layout_ = refined;
      largest = bin();
    }
  }
  largestCell_ = largest;
}

// Coordinates become float offsets from the grid's centre to keep precision: near 500000
// neighbouring floats lie 0.03125 apart, while small offsets are far finer. Attributes outside the
// mask become 0, or kNoNormal for the normal.
CellPoint IndexBuilder::record(const PointData& p, uint32_t attributes) const {
  CellPoint point;
  point.x = offsetFromCentre(p.x, layout_.centre[0]);
  point.y = offsetFromCentre(p.y, layout_.centre[1]);
  point.z = offsetFromCentre(p.z, layout_.centre[2]);
  bool colour = attributes & kAttributeColour;
  point.colour = packColour(colour ? p.red : 0, colour ? p.green : 0, colour ? p.blue : 0,
                            (attributes & kAttributeIntensity) ? p.intensity : 0);
  point.normal = (attributes & kAttributeNormal) ? normalId(p.normalX, p.normalY, p.normalZ) : kNoNormal;
  point.custom = (attributes & kAttributeCustom) ? p.custom : 0;
  point.padding = 0;
  return point;
}

// Makes one full pass over all inputs with the current layout_ and returns the pool's largest cell
// count. Each call starts with a new pool and sets the progress range back to 20 to 70.
uint64_t IndexBuilder::bin() {
  if (progress_ && progress_->isCancelled()) fail(PointCloudEngineStatus::Cancelled);
  pool_.reset();
  pool_ = std::make_unique<BinningPool>(layout_.cellCount());
  if (progress_) progress_->setRange(20, 70);
  const double denominator = total_ < 2 ? double(layout_.cellCount()) : double(total_);
  uint64_t seen = 0, binned = 0;
  const WholeQuotient byCellSize(layout_.cellSize);
  BinningPool& pool = *pool_;
  try {
    std::vector<uint64_t> delivered(readers_.size(), 0);
    // Lives inside the try block, so unwinding joins the reading thread before the handler runs
    // and before rebuildBounds() uses the same readers.
    ScanDecoder decoder(readers_);
    while (const ScanDecoder::Batch* batch = decoder.next()) {
      // Attributes this input does not carry are stored as 0.
      const uint32_t attributes = requested_ & readerAttributes_[batch->input];
      delivered[batch->input] += batch->points.size();
      for (const PointData& p : batch->points) {
        ++seen;
        // A point with a coordinate that is not finite has no place in the grid; it is left out.
        if (p.finite()) {
          const double at[3] = {p.x, p.y, p.z};
          int64_t cell[3];
          for (int axis = 0; axis < 3; ++axis) {
            // Both ends belong to the box. NaN would pass these comparisons, which is why finite()
            // is tested first.
            if (at[axis] < layout_.min[axis] || at[axis] > layout_.max[axis]) {
              fail(PointCloudEngineStatus::PointOutOfBounds);
            }
            cell[axis] = layout_.cellAlong(axis, at[axis], byCellSize);
          }
          pool.add(record(p, attributes), uint32_t(layout_.arrayIndex(cell[0], cell[1], cell[2])));
          ++binned;
        }
        if (seen % 1000 == 0 && progress_) {
          double percent = double(seen) * 100 / denominator;
          if (progress_->isCancelled()) fail(PointCloudEngineStatus::Cancelled);
          if (percent > 0) progress_->setProgress(percent);
        }
      }
    }
    // An input whose header counts points but none of whose points could be
    // read cannot be read: the run fails as it would with that input alone,
    // never with the input left out.
    for (size_t i = 0; i < readers_.size(); ++i) {
      if (delivered[i] == 0 && readerCounts_[i] > 0) fail(PointCloudEngineStatus::NoPoints);
    }
    pool.finish();
  } catch (...) {
    // A spill write that failed before this failure comes first.
    pool.checkWrites();
    // Keeps the original status, by which index() tells a stray point from failures that end the
    // run.
    throw;
  }
  if (binned == 0) fail(PointCloudEngineStatus::NoPoints);
  if (progress_) {
    // The 100 still belongs to the range 20 to 70, so it is reported before the range moves on.
    progress_->setProgress(100);
    progress_->setRange(70, 100);
  }
  return pool.largest();
}

// The box of the points themselves: the same points, read the same way, as
// binning places.
void IndexBuilder::rebuildBounds() {
  pool_.reset();
  for (int axis = 0; axis < 3; ++axis) {
    min_[axis] = DBL_MAX;
    max_[axis] = -DBL_MAX;
  }
  // Counted anew, since the sizing and the progress that follow should use the points that really
  // arrive.
  total_ = 0;
  uint64_t placed = 0;
  for (IReader* reader : readers_) {
    readPoints(reader, [&](const PointData& p) {
      ++total_;
      if (!p.finite()) return;
      const double at[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        min_[axis] = std::min(min_[axis], at[axis]);
        max_[axis] = std::max(max_[axis], at[axis]);
      }
      ++placed;
    });
  }
  if (placed == 0) fail(PointCloudEngineStatus::NoPoints);
  widenDegenerateBox(min_, max_);
}

// The mask covers what any input carries, while record() masks by the single input, so the file
// can announce an attribute that is 0 in some inputs' points.
void IndexBuilder::writeFile() {
  PcgJob job{output_,   layout_, *pool_, largestCell_, fileId_, unitFactor_, pcgAttributeMask(requested_ & available_),
             progress_, tuning_};
  writePcgFile(job);
}

PointCloudEngineStatus runIndexer(const WCHAR* const* inputs, const WCHAR* output, IReader* const* readers,
                                  size_t count, IPointCloudEngineProgress* progress, uint32_t requested) {
  if (!inputs || !output || !readers || count == 0) return PointCloudEngineStatus::MissingArguments;
  try {
    // Owns the readers made here; declared before the builder, so they outlive the run that uses
    // their raw pointers.
    std::vector<std::unique_ptr<IReader>> builtIn;
    std::vector<IReader*> list;
    for (size_t i = 0; i < count; ++i) {
      if (!inputs[i]) return PointCloudEngineStatus::MissingArguments;
      IReader* reader = readers[i];
      if (!reader) {
        builtIn.push_back(builtInReaderFor(inputs[i]));
        reader = builtIn.back().get();
        if (!reader) return PointCloudEngineStatus::NoReader;
      }
      list.push_back(reader);
    }
    auto builder = std::make_unique<IndexBuilder>(progress, requested);
    return builder->run(inputs, std::move(list), output);
  } catch (const std::bad_alloc&) {
    return PointCloudEngineStatus::OutOfMemory;
  }
}

}  // namespace

// A null input is passed on as a count of 0, which gives MissingArguments. The null reader asks
// for a built-in one.
PointCloudEngineStatus indexWithBuiltInReader(const WCHAR* input, const WCHAR* output,
                                              IPointCloudEngineProgress* progress, uint32_t requested) {
  IReader* none = nullptr;
  return runIndexer(&input, output, &none, input ? 1 : 0, progress, requested);
}

PointCloudEngineStatus indexWithReaders(const WCHAR* const* inputs, const WCHAR* output, IReader* const* readers,
                                        size_t count, IPointCloudEngineProgress* progress, uint32_t requested) {
  return runIndexer(inputs, output, readers, count, progress, requested);
}

}  // namespace Orvane::PointCloudEngine
