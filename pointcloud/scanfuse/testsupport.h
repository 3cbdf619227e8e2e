// Helpers of the indexing tool's tests: scratch folders, scan fixtures
// written from their published layouts, a direct reader of LAS points, and
// runs of the built program as a child process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace scanfuse_test {

std::string sourceDir();
std::string binaryDir();
// A sample of the shared LAS test data.
std::string lasSample(const std::string& name);
std::string codecFolder(const std::string& codec);

// A fresh folder for one test, removed with its content at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the folder.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

std::u16string wide(const std::string& text);
bool exists(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);
// The SHA-256 digest of a file in lower-case hex, from the system's sha256sum;
// empty when it cannot be worked out.
std::string sha256OfFile(const std::string& path);

// A LAS 1.2 file: the 227-byte public header and point records.
struct LasPoint {
  int32_t x, y, z;
  uint16_t intensity = 0;
  uint8_t classification = 0;
  uint16_t red = 0, green = 0, blue = 0;
};
struct LasFile {
  uint8_t format = 3;
  uint16_t recordLength = 34;
  uint32_t pointOffset = 227;
  int64_t declaredCount = -1;  // -1: the number of points
  double scale[3] = {0.01, 0.01, 0.01};
  double offset[3] = {0, 0, 0};
  double min[3] = {0, 0, 0};
  double max[3] = {0, 0, 0};
  bool boundsFromPoints = true;
  std::vector<LasPoint> points;
  std::vector<uint8_t> bytes() const;
};

// A binary XYB file: four header lines, 4 skipped bytes, 26-byte records.
struct XybRecord {
  double x, y, z;
  uint16_t reflectance;
};
std::vector<uint8_t> xybBytes(const std::vector<XybRecord>& records, const std::vector<std::string>& lines = {});

// The points of a LAS file of formats 0 to 5, read directly from its bytes.
struct ScanPoint {
  double x, y, z;
  uint16_t intensity;
  uint8_t classification;
  uint16_t red, green, blue;
};
struct LasHeader {
  uint8_t format;
  uint16_t recordLength;
  uint32_t pointOffset;
  uint32_t count;
  double min[3], max[3];
};
bool readLasDirect(const std::string& path, LasHeader& header, std::vector<ScanPoint>& points);

// The grid the sizing rule gives for a box and a point count.
struct ExpectedGrid {
  double cellSize;
  int32_t cells[3];
};
ExpectedGrid expectedGrid(const double min[3], const double max[3], uint64_t total);

// A run of the built scanfuse program.
struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output
};
struct ToolOptions {
  std::map<std::string, std::string> environment;  // added to the parent's
  long fileSizeLimit = -1;                         // RLIMIT_FSIZE in bytes, -1 none
  std::string workingDirectory;
};
ToolRun runScanfuse(const std::vector<std::string>& arguments, const ToolOptions& options = {});

}  // namespace scanfuse_test
