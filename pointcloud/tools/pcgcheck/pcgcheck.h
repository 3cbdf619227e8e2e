// Reading and validating PCG files (version 4): the header and its three
// cell tables, the runs of point records, each point inside its cell, the
// attributes the file does not carry stored as zero, and each cell's run
// beginning with one point from every occupied sub-cell of the
// level-of-detail order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcgcheck {

struct PcgRecord {
  float x, y, z;  // minus the centre
  uint32_t colour;
  uint16_t normal;
  uint8_t custom;
  uint8_t padding;
};

struct PcgFile {
  char magic[3] = {};
  int32_t version = 0;
  int32_t reserved = 0;
  uint64_t fileId = 0;
  double min[3] = {};
  double max[3] = {};
  double centre[3] = {};
  int32_t cells[3] = {};
  double cellSize = 0;
  std::vector<int32_t> counts;  // in file order: (x * ny + y) * nz + z
  std::vector<int64_t> offsets;
  std::vector<float> densities;
  double unitFactor = 0;
  int32_t attributeMask = 0;
  int32_t trailing[3] = {};
  uint64_t fileSize = 0;
  std::vector<PcgRecord> records;  // every record after the header, in file order

  uint64_t cellCount() const { return uint64_t(cells[0]) * uint64_t(cells[1]) * uint64_t(cells[2]); }
  uint64_t headerSize() const { return 135 + 16 * cellCount(); }
  // The records of cell k (file order), assuming valid tables.
  std::vector<PcgRecord> cellRecords(uint64_t k) const;
};

// Reads a file by its host path. False, with the reason in `problem`, when
// it is too short for its header or tables.
bool readPcg(const std::string& path, PcgFile& file, std::string& problem);

// Every problem found in the file; empty when the layout is valid.
std::vector<std::string> checkPcg(const PcgFile& file);
std::vector<std::string> checkPcg(const std::string& path);

}  // namespace pcgcheck
