/*
 * Decodes a PCG file from memory into a PcgFile and then checks its layout in stages. readPcg
 * compares the cell grid with the file's length before it takes the tables, since the byte reader
 * itself tests no bounds. checkPcg goes through header, tables and records in that order, and
 * reaches the records only when the tables locate each run and the grid is usable, because run
 * positions and cell boxes are computed from them. The stages share one Problems object, whose
 * finish gives the list returned.
 */
#include "pointcloud/tools/pcgcheck/pcgcheck.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "pointcloud/scanfuse/lodgeometry.h"

namespace pcgcheck {
namespace {

using Orvane::PointCloudEngine::cellLowerCorner;
using Orvane::PointCloudEngine::LodFrame;

// The bytes outside the cell tables: 111 before them (3 + 4 + 4 + 8 + 72 + 12 + 8) and 24 after
// them (8 + 4 + 12).
constexpr uint64_t kFixedHeader = 135;
// Three floats, a 4-byte colour, a 2-byte normal and two single bytes: 12 + 4 + 2 + 2. PcgRecord
// has the same layout, which lets takeAll copy records as one block.
constexpr uint64_t kRecordSize = 20;
constexpr int32_t kKnownMask = 0x1 | 0x2 | 0x4 | 0x10;
constexpr size_t kReportsPerKind = 5;

// Takes values in file order at a moving position. The caller must have established that enough
// bytes remain, and the vector must outlive the reader, which keeps only a reference.
class Reader {
 public:
  explicit Reader(const std::vector<char>& bytes) : bytes_(bytes) {}
  template <class T>
  T take() {
    T value{};
    // Copied rather than read through a cast pointer, because the 3-byte magic leaves the
    // following fields unaligned.
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  template <class T>
  void takeAll(std::vector<T>& values, uint64_t count) {
    values.resize(count);
    if (count) std::memcpy(values.data(), bytes_.data() + at_, count * sizeof(T));
    at_ += count * sizeof(T);
  }

 private:
  const std::vector<char>& bytes_;
  size_t at_ = 0;
};

// Problems by kind, keeping the first few of each kind with a count of the rest.
class Problems {
 public:
  void add(const std::string& kind, const std::string& detail = "") {
    // The kind is the key for the limit, so anything that varies, such as a cell number, belongs
    // in the detail; otherwise each report would count as a new kind.
    size_t& seen = seen_[kind];
    if (++seen <= kReportsPerKind) list_.push_back(detail.empty() ? kind : kind + " (" + detail + ")");
  }
  std::vector<std::string> finish() {
    // With 12 reports of one kind the list holds five of them and ends with a "7 more" line. Call
    // this once, as a second call would append these lines again.
    for (const auto& [kind, seen] : seen_) {
      if (seen > kReportsPerKind) list_.push_back(kind + ": " + std::to_string(seen - kReportsPerKind) + " more");
    }
    return list_;
  }

 private:
  std::vector<std::string> list_;
  std::map<std::string, size_t> seen_;
};

std::string text(double value) {
  std::ostringstream out;
  // 17 significant digits are enough to tell any two doubles apart.
  out.precision(17);
  out << value;
  return out.str();
}

std::string cellName(uint64_t k) { return "cell " + std::to_string(k); }

void checkHeader(const PcgFile& f, Problems& problems, bool& gridUsable) {
  if (std::memcmp(f.magic, "PCG", 3) != 0) problems.add("file does not start with the magic \"PCG\"");
  if (f.version != 4) problems.add("version is not 4", std::to_string(f.version));
  if (f.reserved != 0) problems.add("reserved field after the version is not 0");
  // Cleared only by faults that leave the cell boxes without meaning: a bad box, cell count or
  // cell size. Other header problems are reported and do not stop the record checks.
  gridUsable = true;
  for (int axis = 0; axis < 3; ++axis) {
    std::string name = std::string(1, char('x' + axis));
    if (!std::isfinite(f.min[axis]) || !std::isfinite(f.max[axis]) || f.min[axis] > f.max[axis]) {
      problems.add("bounds are not a finite box", name);
      gridUsable = false;
      continue;
    }
    double extent = f.max[axis] - f.min[axis];
    // Compared exactly, so a writer has to arrive at the same double as this expression; (min +
    // max) / 2 may round differently.
    if (f.centre[axis] != f.min[axis] + extent / 2) problems.add("centre is not the middle of the bounds", name);
    if (f.cells[axis] <= 0) {
      problems.add("cell count along an axis is not positive", name);
      // For an extent of 9 and a cell size of 2.5, trunc(3.6) + 1 asks for 4 cells. An unusable
      // cell size is left to the check after the loop, which also keeps it out of the division.
      gridUsable = false;
    } else if (f.cellSize > 0 && std::isfinite(f.cellSize) &&
               double(f.cells[axis]) != std::trunc(extent / f.cellSize) + 1) {
      problems.add("cells along an axis are not trunc(extent / cellSize) + 1",
                   name + ": " + std::to_string(f.cells[axis]));
    }
  }
  // Negating the comparison makes NaN fail too.
  if (!(f.cellSize > 0) || !std::isfinite(f.cellSize)) {
    problems.add("cell size is not a positive finite number", text(f.cellSize));
    gridUsable = false;
  }
  if (f.attributeMask & ~kKnownMask) problems.add("attribute mask has bits beside colour, intensity, normal, custom");
  if (!std::isfinite(f.unitFactor)) problems.add("unit factor is not finite");
  if (f.trailing[0] || f.trailing[1] || f.trailing[2])
    problems.add("the three fields after the attribute mask are not 0");
}

// Offsets contiguous from the end of the header, counts not negative, and
// densities 0 exactly for empty cells. False when the runs cannot be located.
bool checkTables(const PcgFile& f, Problems& problems) {
  const uint64_t n = f.cellCount();
  // The running position of the next run. With two cells the header ends at 135 + 32 = 167; if the
  // first holds 3 points, the second must start at 167 + 60 = 227. It follows the counts, not the
  // stored offsets, so one wrong offset does not cause reports for the cells after it.
  uint64_t expected = f.headerSize();
  bool located = true;
  for (uint64_t k = 0; k < n; ++k) {
    if (f.counts[k] < 0) {
      problems.add("cell point count is negative", cellName(k));
      located = false;
      // Skips the addition below, where a negative count cast to unsigned would throw the position
      // far off.
      continue;
    }
    if (uint64_t(f.offsets[k]) != expected) {
      problems.add(
          k == 0 ? "first cell does not start right after the header" : "cell run does not follow the previous run",
          cellName(k) + " at " + std::to_string(f.offsets[k]) + ", expected " + std::to_string(expected));
      located = false;
    }
    float density = f.densities[k];
    if (f.counts[k] == 0 && density != 0) problems.add("empty cell has a density other than 0", cellName(k));
    if (f.counts[k] > 0 && !(std::isfinite(density) && density > 0)) {
      problems.add("cell with points has no positive density", cellName(k));
    }
    expected += kRecordSize * uint64_t(f.counts[k]);
  }
  if (expected != f.fileSize) {
    problems.add("file does not end where the last cell run ends",
                 "size " + std::to_string(f.fileSize) + ", runs end at " + std::to_string(expected));
    located = false;
  }
  return located;
}

// A point lies in its cell when it is within the cell's box, widened for
// the single-precision offsets the file stores.
bool insideCell(double relative, double centre, int64_t index, int32_t cells, double min, double max, double cellSize) {
  double value = relative + centre;
  double lower = min + double(index) * cellSize;
  // The last cell stops at the box's maximum. With min 0, max 9 and cell size 2.5, cell 3 covers
  // 7.5 to 9, not 7.5 to 10.
  double upper = index + 1 == cells ? max : min + double(index + 1) * cellSize;
  // One hundredth of a cell plus a share that grows with the distance from the centre, as float
  // rounding does: an offset of 1000 adds 0.00024.
  double tolerance = cellSize / 100 + std::fabs(relative) * 2.4e-7;
  return value >= lower - tolerance && value <= upper + tolerance;
}

void checkRecords(const PcgFile& f, Problems& problems) {
  uint64_t k = 0;
  for (int64_t x = 0; x < f.cells[0]; ++x) {
    for (int64_t y = 0; y < f.cells[1]; ++y) {
      // k must advance for empty cells too, and z must vary fastest, to match the table order: in
      // a 2 x 3 x 4 grid, cell (1, 2, 3) is (1 * 3 + 2) * 4 + 3 = 23.
      for (int64_t z = 0; z < f.cells[2]; ++z, ++k) {
        if (f.counts[k] == 0) continue;
        const std::vector<PcgRecord> run = f.cellRecords(k);
        const int64_t at[3] = {x, y, z};
        double lower[3];
        for (int axis = 0; axis < 3; ++axis)
          lower[axis] = cellLowerCorner(at[axis], f.cellSize, f.min[axis], f.centre[axis]);
        const LodFrame frame(lower, f.cellSize);
        std::set<int> occupied;
        for (const PcgRecord& r : run) {
          const float coordinate[3] = {r.x, r.y, r.z};
          for (int axis = 0; axis < 3; ++axis) {
            if (!insideCell(coordinate[axis], f.centre[axis], at[axis], f.cells[axis], f.min[axis], f.max[axis],
                            f.cellSize)) {
              problems.add("point lies outside its cell", cellName(k));
              // One report per point, even when it is outside along several axes.
              break;
            }
          }
          if (r.padding != 0) problems.add("padding byte of a point is not 0", cellName(k));
          if (r.normal > 4095) problems.add("normal id is above 4095", cellName(k));
          // The field is shared: the low 24 bits are colour and the top 8 intensity, each tied to
          // its own mask bit.
          if (!(f.attributeMask & 0x1) && (r.colour & 0x00ffffff)) {
            problems.add("point carries colour the attribute mask leaves out", cellName(k));
          }
          if (!(f.attributeMask & 0x2) && (r.colour >> 24)) {
            problems.add("point carries intensity the attribute mask leaves out", cellName(k));
          }
          // An absent normal is stored as 4095, the highest id accepted, not as 0.
          if (!(f.attributeMask & 0x4) && r.normal != 4095) {
            problems.add("point carries a normal the attribute mask leaves out", cellName(k));
          }
          if (!(f.attributeMask & 0x10) && r.custom != 0) {
            problems.add("point carries a custom value the attribute mask leaves out", cellName(k));
          }
          occupied.insert(frame.subCellIndex(r.x, r.y, r.z));
        }
        // Level-of-detail order: the first round takes one point from every occupied sub-cell.
        std::set<int> leading;
        // Each point adds at most one sub-cell, so occupied.size() never exceeds the run's length.
        // If 4 sub-cells are occupied and the first four points fall in 1, 2, 2 and 3, only 3 are
        // found and the cell is reported.
        for (size_t i = 0; i < occupied.size(); ++i) leading.insert(frame.subCellIndex(run[i].x, run[i].y, run[i].z));
        if (leading.size() != occupied.size()) {
          problems.add("cell run does not begin with one point from each occupied sub-cell",
                       cellName(k) + ": " + std::to_string(leading.size()) + " of " + std::to_string(occupied.size()));
        }
      }
    }
  }
}

}  // namespace

std::vector<PcgRecord> PcgFile::cellRecords(uint64_t k) const {
  // Turns a file position into a record index: with a 167-byte header, offset 227 gives 60 / 20 =
  // 3.
  uint64_t first = (uint64_t(offsets[k]) - headerSize()) / kRecordSize;
  return std::vector<PcgRecord>(records.begin() + int64_t(first), records.begin() + int64_t(first + counts[k]));
}

bool readPcg(const std::string& path, PcgFile& f, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "file cannot be opened";
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  f = PcgFile{};
  f.fileSize = bytes.size();
  // The magic first: for a file of another kind no other field means anything.
  if (bytes.size() < 3 || std::memcmp(bytes.data(), "PCG", 3) != 0) {
    problem = "file does not start with the magic \"PCG\": not a PCG file";
    return false;
  }
  if (bytes.size() < kFixedHeader) {
    problem = "file is shorter than the 135-byte header";
    return false;
  }
  Reader r(bytes);
  for (char& c : f.magic) c = r.take<char>();
  f.version = r.take<int32_t>();
  f.reserved = r.take<int32_t>();
  f.fileId = r.take<uint64_t>();
  for (double& v : f.min) v = r.take<double>();
  for (double& v : f.max) v = r.take<double>();
  for (double& v : f.centre) v = r.take<double>();
  for (int32_t& v : f.cells) v = r.take<int32_t>();
  f.cellSize = r.take<double>();
  // Must come before any use of cellCount, which casts the counts to unsigned.
  if (f.cells[0] <= 0 || f.cells[1] <= 0 || f.cells[2] <= 0) {
    problem = "cell counts are not positive";
    return false;
  }
  // The first test keeps x * y within 32 bits, so the 64-bit product with z cannot overflow. Each
  // cell takes 4 + 8 + 4 table bytes; a 1000-byte file has room for (1000 - 135) / 16 = 54 cells.
  if (f.cells[1] > INT32_MAX / f.cells[0] ||
      uint64_t(f.cells[0]) * uint64_t(f.cells[1]) * uint64_t(f.cells[2]) > (bytes.size() - kFixedHeader) / 16) {
    problem = "file is shorter than its header with the cell tables (135 + 16 bytes per cell)";
    return false;
  }
  const uint64_t n = f.cellCount();
  // The three tables lie one after another, not interleaved by cell.
  r.takeAll(f.counts, n);
  r.takeAll(f.offsets, n);
  r.takeAll(f.densities, n);
  f.unitFactor = r.take<double>();
  f.attributeMask = r.take<int32_t>();
  for (int32_t& v : f.trailing) v = r.take<int32_t>();
  // Takes whole records only. Up to 19 leftover bytes stay unread, and checkTables then finds that
  // the file size does not match the runs.
  r.takeAll(f.records, (bytes.size() - f.headerSize()) / kRecordSize);
  return true;
}

std::vector<std::string> checkPcg(const PcgFile& file) {
  Problems problems;
  bool gridUsable = false;
  checkHeader(file, problems, gridUsable);
  // checkTables stands first so that its problems are reported even when the grid is unusable.
  if (checkTables(file, problems) && gridUsable) checkRecords(file, problems);
  return problems.finish();
}

std::vector<std::string> checkPcg(const std::string& path) {
  PcgFile file;
  std::string problem;
  // The reason becomes the only entry, so an empty list still means a valid file.
  if (!readPcg(path, file, problem)) return {problem};
  return checkPcg(file);
}

}  // namespace pcgcheck
