#include "pointcloud/scanfuse/lodorder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "pointcloud/scanfuse/lodgeometry.h"
#include "pointcloud/scanfuse/pagefile.h"

namespace Orvane::PointCloudEngine {

constexpr int kSubCellVoxels = 16 * 16 * 16;
constexpr int kSubCellMapBytes = kSubCellVoxels / 8 + 1;

struct SubCell {
  uint64_t count = 0;
  std::vector<Page> pages;
  int current = -1;
  int position = kPagePoints;
  uint32_t occupied = 0;  // set bits of its voxel map
  uint64_t taken = 0;
  uint8_t visits = 0;
  int threshold = 0;
};

// The sub-cells of a cell with their pages and voxel maps; reset for the next cell.
class OccupancyGrid {
 public:
  SubCell& at(int index) { return cells_[index]; }

  // Every sub-cell empty again; the page file is used again from its start.
  void reset() {
    for (int index : touched_) cells_[index] = SubCell{};
    touched_.clear();
    for (uint32_t byte : mapBytes_) maps_[byte] = 0;
    mapBytes_.clear();
    pages_.reuse();
  }

  // Sets bit (x + 16 y + 256 z) of the sub-cell's map.
  void markVoxel(int index, int bit) {
    uint32_t byte = uint32_t(index) * kSubCellMapBytes + uint32_t(bit >> 3);
    uint8_t mask = uint8_t(1u << (bit & 7));
    if (maps_[byte] & mask) return;
    if (maps_[byte] == 0) mapBytes_.push_back(byte);
    maps_[byte] |= mask;
    ++cells_[index].occupied;
  }

  // Makes page p the one in use: the others go out, p comes in.
  void use(SubCell& cell, int p) {
    for (int q = 0; q < int(cell.pages.size()); ++q) {
      Page& page = cell.pages[q];
      if (q != p && (page.offset == 0 || page.resident)) pages_.pageOut(page);
    }
    pages_.pageIn(cell.pages[p]);
    cell.current = p;
  }

  void append(int index, const CellPoint& point) {
    SubCell& cell = cells_[index];
    if (cell.count == 0) touched_.push_back(index);
    if (cell.position == kPagePoints) {
      if (cell.current + 1 < int(cell.pages.size())) {
        use(cell, cell.current + 1);
      } else {
        cell.pages.emplace_back();
        pages_.newPage(cell.pages.back());
        use(cell, int(cell.pages.size()) - 1);
      }
      cell.position = 0;
    }
    Page& page = cell.pages[cell.current];
    if (uint32_t(cell.position) < page.size) {
      page.memory[cell.position] = point;
    } else {
      page.memory.push_back(point);
      page.size = uint32_t(page.memory.size());
    }
    ++cell.position;
    page.dirty = true;
    ++cell.count;
  }

  CellPoint& point(SubCell& cell, uint64_t number) {
    int p = int(number / kPagePoints);
    if (cell.current != p || !cell.pages[p].resident) use(cell, p);
    return cell.pages[p].memory[number % kPagePoints];
  }

  // Sub-cells with points, in index order.
  std::vector<int> occupied() const {
    std::vector<int> list = touched_;
    std::sort(list.begin(), list.end());
    return list;
  }

 private:
  std::vector<SubCell> cells_ = std::vector<SubCell>(kSubCells);
  std::vector<int> touched_;
  std::vector<uint8_t> maps_ = std::vector<uint8_t>(size_t(kSubCells) * kSubCellMapBytes);
  std::vector<uint32_t> mapBytes_;  // bytes of maps_ that are not zero
  PageFile pages_;
};

namespace {

// The interleave's list shuffle: for j = 0 .. count - 1, swap j with
// k = trunc(rand() / 32767 * count), kept below count.
void shuffleList(std::vector<int>& list, Random15& random) {
  size_t count = list.size();
  for (size_t j = 0; j < count; ++j) {
    size_t k = static_cast<size_t>(random.next() / double(Random15::kMax) * double(count));
    if (k >= count) k = count - 1;
    std::swap(list[j], list[k]);
  }
}

// Sizes: the largest sub-cell and each sub-cell's share of occupied voxels,
// which sets how many visits of a round it answers. Returns the largest count.
template <class CellAt>
uint64_t setThresholds(const std::vector<int>& occupied, CellAt cellAt) {
  uint64_t largest = 0;
  double largestOccupancy = 0;
  for (int s : occupied) {
    largest = std::max(largest, uint64_t(cellAt(s).count));
    largestOccupancy = std::max(largestOccupancy, cellAt(s).occupied / double(kSubCellVoxels));
  }
  for (int s : occupied) {
    auto& cell = cellAt(s);
    double occupancy = largestOccupancy > 0 ? cell.occupied / double(kSubCellVoxels) / largestOccupancy : 0;
    cell.threshold = 16 + static_cast<int>(256 * occupancy);
  }
  return largest;
}

// Interleave: rounds over the sub-cells in a shuffled order; emit(cell)
// writes the cell's point number `taken` next.
template <class CellAt, class Emit>
void interleave(const std::vector<int>& occupied, uint64_t count, Random15& random, CellAt cellAt, Emit emit) {
  auto withPointsLeft = [&] {
    std::vector<int> list;
    for (int s : occupied) {
      if (cellAt(s).taken < cellAt(s).count) list.push_back(s);
    }
    shuffleList(list, random);
    return list;
  };
  std::vector<int> list = withPointsLeft();
  uint64_t written = 0;
  int round = 0;
  int exhaustedVisits = 0;
  while (written < count) {
    if (round > 0 && round % 2 == 0) shuffleList(list, random);
    bool rebuilt = false;
    for (int s : list) {
      auto& cell = cellAt(s);
      if (cell.taken < cell.count) {
        if (cell.visits < cell.threshold) {
          emit(cell);
          ++cell.taken;
          ++written;
        }
        ++cell.visits;
        if (written == count) break;
      } else if (++exhaustedVisits > 256) {
        exhaustedVisits = 0;
        list = withPointsLeft();
        round = 0;
        rebuilt = true;
        break;
      }
    }
    if (!rebuilt) ++round;
  }
}

}  // namespace

bool VoxelBitMap::mark(uint64_t bit) {
  uint8_t& byte = bits[bit >> 3];
  uint8_t mask = uint8_t(1u << (bit & 7));
  if (byte & mask) return false;
  if (byte == 0) touched.push_back(uint32_t(bit >> 3));
  byte |= mask;
  ++set;
  return true;
}

void VoxelBitMap::clear() {
  for (uint32_t index : touched) bits[index] = 0;
  touched.clear();
  set = 0;
}

LodOrderer::LodOrderer(const LodTuning& tuning) : tuning_(tuning) {}
LodOrderer::~LodOrderer() = default;

float LodOrderer::order(const double cellLower[3], double cellSize, LinearPointBuf& buffer, uint64_t count,
                        Random15& random) {
  const LodFrame frame(cellLower, cellSize);
  const int divisor = std::clamp(tuning_.resolutionDivisor, 1, kVoxelsPerAxis);
  const uint64_t coarse = kVoxelsPerAxis / divisor;
  if (cellMap_.bits.empty())
    cellMap_.bits.assign(uint64_t(kVoxelsPerAxis) * kVoxelsPerAxis * kVoxelsPerAxis / 8 + 1, 0);
  if (coarseMap_.bits.size() != coarse * coarse * coarse / 8 + 1)
    coarseMap_.bits.assign(coarse * coarse * coarse / 8 + 1, 0);
  cellMap_.clear();
  coarseMap_.clear();
  if (!grid_) grid_ = std::make_unique<OccupancyGrid>();
  OccupancyGrid* grid = grid_.get();
  grid->reset();

  // Distribution into sub-cells, with the voxel maps.
  buffer.rewind();
  for (uint64_t i = 0; i < count; ++i) {
    CellPoint point;
    buffer.get(point);
    const int index = frame.subCellIndex(point.x, point.y, point.z);
    grid->append(index, point);
    int vx = frame.voxel(0, point.x), vy = frame.voxel(1, point.y), vz = frame.voxel(2, point.z);
    cellMap_.mark((uint64_t(vz) * kVoxelsPerAxis + vy) * kVoxelsPerAxis + vx);
    coarseMap_.mark((uint64_t(vz / divisor) * coarse + vy / divisor) * coarse + vx / divisor);
    grid->markVoxel(index, (vx % 16) + 16 * (vy % 16) + 256 * (vz % 16));
  }

  const std::vector<int> occupied = grid->occupied();
  const uint64_t largest = setThresholds(occupied, [&](int s) -> SubCell& { return grid->at(s); });

  const float density = LodOrderer::density(tuning_, count, cellMap_.set, coarseMap_.set, coarse);

  // Shuffle inside each sub-cell.
  std::vector<CellPoint> scratch(largest);
  for (int s : occupied) {
    SubCell& cell = grid->at(s);
    for (uint64_t i = 0; i < cell.count; ++i) scratch[i] = grid->point(cell, i);
    for (uint64_t i = 1; i < cell.count; ++i) std::swap(scratch[i], scratch[random.below(i + 1)]);
    for (uint64_t i = 0; i < cell.count; ++i) {
      grid->point(cell, i) = scratch[i];
      cell.pages[i / kPagePoints].dirty = true;
    }
  }

  buffer.rewind();
  interleave(
      occupied, count, random, [&](int s) -> SubCell& { return grid->at(s); },
      [&](SubCell& cell) { buffer.put(grid->point(cell, cell.taken)); });
  buffer.rewind();
  return density;
}

// Density, with one refinement at the coarser resolution.
float LodOrderer::density(const LodTuning& tuning, uint64_t count, uint64_t cellVoxels, uint64_t coarseVoxels,
                          uint64_t coarse) {
  const double occupiedVoxels = double(cellVoxels);
  double density = occupiedVoxels / 65536;
  if (tuning.refinementPasses > 0) {
    double s = occupiedVoxels / (double(kVoxelsPerAxis) * kVoxelsPerAxis);
    double u = double(coarseVoxels) / (double(coarse) * coarse);
    double g = s > 0 ? (u - s) / s : 0;
    double threshold = tuning.occupancyChangeThreshold;
    if (double(count) <= tuning.sparsenessLimit * occupiedVoxels && (g < -threshold || g >= threshold)) {
      if (u > density) density = std::min(u, tuning.densityGrowthLimit * density);
    }
  }
  return static_cast<float>(density);
}

float LodOrderer::orderInMemory(const double cellLower[3], double cellSize, CellPoint* points, uint64_t count,
                                Random15& random) {
  inMemory_.prepare(tuning_, cellLower, cellSize, points, count);
  const float density = inMemory_.density();
  inMemory_.move(random, points);
  return density;
}

void MemoryCellOrder::reserve(uint64_t count) {
  grouped_.reserve(count);
  subCell_.reserve(count);
  voxelBit_.reserve(count);
  groupedBit_.reserve(count);
  slotOf_.reserve(kSubCells);
}

void MemoryCellOrder::prepare(const LodTuning& tuning, const double cellLower[3], double cellSize,
                              const CellPoint* points, uint64_t count) {
  const LodFrame frame(cellLower, cellSize);
  const int divisor = std::clamp(tuning.resolutionDivisor, 1, kVoxelsPerAxis);
  const uint64_t coarse = kVoxelsPerAxis / divisor;
  count_ = count;
  subCell_.resize(count);
  voxelBit_.resize(count);
  groupedBit_.resize(count);
  uint16_t* subCell = subCell_.data();
  uint16_t* voxelBit = voxelBit_.data();
  uint16_t* groupedBit = groupedBit_.data();
  grouped_.resize(count);

  // Each point's sub-cell and its voxel inside it. Both divisions divide by
  // the width over a power of two, so the sub-cell is the voxel over 16 when
  // the two divisors are exact multiples of each other (always, short of
  // widths near the smallest doubles); else it is worked out on its own and
  // the cell-wide counts take the maps should a voxel lie in another sub-cell.
  const bool derived = std::isnormal(frame.width / kVoxelsPerAxis) &&
                       (frame.width / kSubCellsPerAxis) / 16 == frame.width / kVoxelsPerAxis;
  bool voxelsInTheirSubCells = true;
  for (uint64_t i = 0; i < count; ++i) {
    const CellPoint& p = points[i];
    const int vx = frame.voxel(0, p.x), vy = frame.voxel(1, p.y), vz = frame.voxel(2, p.z);
    int sx = vx >> 4, sy = vy >> 4, sz = vz >> 4;
    if (!derived) {
      sx = frame.subCell(0, p.x), sy = frame.subCell(1, p.y), sz = frame.subCell(2, p.z);
      voxelsInTheirSubCells = voxelsInTheirSubCells && vx / 16 == sx && vy / 16 == sy && vz / 16 == sz;
    }
    subCell[i] = uint16_t((sz * kSubCellsPerAxis + sy) * kSubCellsPerAxis + sx);
    // Voxels are 0 to 255: their place in the sub-cell is their low four bits.
    voxelBit[i] = uint16_t((vx & 15) | (vy & 15) << 4 | (vz & 15) << 8);
  }
  uint64_t cellVoxels = 0, coarseVoxels = 0;
  const bool blockCounts = voxelsInTheirSubCells && 16 % divisor == 0;
  if (!blockCounts) {
    if (cellMap_.bits.empty())
      cellMap_.bits.assign(uint64_t(kVoxelsPerAxis) * kVoxelsPerAxis * kVoxelsPerAxis / 8 + 1, 0);
    if (coarseMap_.bits.size() != coarse * coarse * coarse / 8 + 1)
      coarseMap_.bits.assign(coarse * coarse * coarse / 8 + 1, 0);
    cellMap_.clear();
    coarseMap_.clear();
    for (uint64_t i = 0; i < count; ++i) {
      const CellPoint& p = points[i];
      const int vx = frame.voxel(0, p.x), vy = frame.voxel(1, p.y), vz = frame.voxel(2, p.z);
      cellMap_.mark((uint64_t(vz) * kVoxelsPerAxis + vy) * kVoxelsPerAxis + vx);
      coarseMap_.mark((uint64_t(vz / divisor) * coarse + vy / divisor) * coarse + vx / divisor);
    }
    cellVoxels = cellMap_.set;
    coarseVoxels = coarseMap_.set;
  }

  // The points grouped by sub-cell, each group in arrival order; the slots
  // are the occupied sub-cells in index order.
  slotOf_.assign(kSubCells, 0);  // per sub-cell: its points, then its slot
  uint32_t* slotOf = slotOf_.data();
  for (uint64_t i = 0; i < count; ++i) ++slotOf[subCell[i]];
  slots_.clear();
  uint64_t next = 0;
  for (int s = 0; s < kSubCells; ++s) {
    if (slotOf[s] == 0) continue;
    Slot slot;
    slot.start = next;
    slot.count = slotOf[s];
    next += slot.count;
    slotOf[s] = uint32_t(slots_.size());
    slots_.push_back(slot);
  }
  for (uint64_t i = 0; i < count; ++i) {
    Slot& slot = slots_[slotOf[subCell[i]]];
    const uint64_t at = slot.start + slot.taken++;  // the fill position while grouping
    grouped_[at] = points[i];
    groupedBit[at] = voxelBit[i];
  }
  occupied_.resize(slots_.size());
  for (size_t s = 0; s < slots_.size(); ++s) occupied_[s] = int(s);

  // Occupied voxels of each sub-cell, with a map of its 16 x 16 x 16 voxels;
  // when every voxel lies in its point's sub-cell, the cell-wide counts are
  // the sums over the sub-cells.
  uint64_t map[kSubCellVoxels / 64] = {};
  uint64_t coarseMap[kSubCellVoxels / 64] = {};
  // Each voxel's bit in its sub-cell's coarse map, worked out once per
  // divisor and thread rather than by three divisions a point.
  thread_local struct {
    int divisor = 0;
    uint16_t bits[kSubCellVoxels];
  } coarseBits;
  if (coarseBits.divisor != divisor) {
    const int per = 16 % divisor == 0 ? 16 / divisor : 1;
    for (int bit = 0; bit < kSubCellVoxels; ++bit) {
      coarseBits.bits[bit] =
          uint16_t(((bit >> 8) / divisor * per + ((bit >> 4) & 15) / divisor) * per + (bit & 15) / divisor);
    }
    coarseBits.divisor = divisor;
  }
  const uint16_t* coarseBit = coarseBits.bits;
  for (Slot& slot : slots_) {
    slot.taken = 0;
    uint32_t set = 0, coarseSet = 0;
    const uint16_t* bits = groupedBit + slot.start;
    for (uint64_t i = 0; i < slot.count; ++i) {
      const uint16_t bit = bits[i];
      const uint64_t mask = uint64_t(1) << (bit & 63);
      if (map[bit >> 6] & mask) continue;
      map[bit >> 6] |= mask;
      ++set;
      if (!blockCounts) continue;
      const int c = coarseBit[bit];
      const uint64_t coarseMask = uint64_t(1) << (c & 63);
      if (coarseMap[c >> 6] & coarseMask) continue;
      coarseMap[c >> 6] |= coarseMask;
      ++coarseSet;
    }
    for (uint64_t i = 0; i < slot.count; ++i) {
      map[bits[i] >> 6] = 0;
      if (blockCounts) coarseMap[coarseBit[bits[i]] >> 6] = 0;
    }
    slot.occupied = set;
    if (blockCounts) {
      cellVoxels += set;
      coarseVoxels += coarseSet;
    }
  }

  setThresholds(occupied_, [&](int s) -> Slot& { return slots_[s]; });
  density_ = LodOrderer::density(tuning, count, cellVoxels, coarseVoxels, coarse);
}

void MemoryCellOrder::skipDraws(Random15& random) const {
  // The shuffles inside the sub-cells: one value for each bound up to 2^15,
  // as many as belowWide() takes above.
  uint64_t draws = 0;
  for (const Slot& slot : slots_) {
    for (uint64_t bound = 2, range = uint64_t(1) << 15, values = 1; bound <= slot.count; range <<= 15, ++values) {
      const uint64_t last = std::min<uint64_t>(slot.count, range);
      draws += (last - bound + 1) * values;
      bound = last + 1;
      if (range >= (uint64_t(1) << 60)) break;
    }
  }
  random.discard(draws);
  // The interleave's shuffles depend on the values drawn: it runs on copies
  // of the slots, moving nothing.
  std::vector<Slot> slots = slots_;
  interleave(
      occupied_, count_, random, [&](int s) -> Slot& { return slots[s]; }, [](Slot&) {});
}

void MemoryCellOrder::move(Random15& random, CellPoint* out) {
  for (const Slot& slot : slots_) {
    CellPoint* run = grouped_.data() + slot.start;
    for (uint64_t i = 1; i < slot.count; ++i) std::swap(run[i], run[random.below(i + 1)]);
  }
  uint64_t written = 0;
  interleave(
      occupied_, count_, random, [&](int s) -> Slot& { return slots_[s]; },
      [&](Slot& slot) { out[written++] = grouped_[slot.start + slot.taken]; });
  // The scratch is kept for the next cell.
  grouped_.clear();
  slots_.clear();
}

}  // namespace Orvane::PointCloudEngine
