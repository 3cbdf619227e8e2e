/*
 * Builds the scans the tests feed to the indexer, works out independently what should come back,
 * and runs the built program. LasFile::bytes() and xybBytes() lay files out in memory for
 * writeBytes(), while readLasDirect() and expectedGrid() give the expected points and cell grid
 * without using the indexer's code. runScanfuse() starts the program in a child process and
 * collects its standard output and exit code. Multi-byte fields are copied in the byte order of
 * the machine, which must be little-endian to match the LAS layout.
 */
#include "pointcloud/scanfuse/testsupport.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "standin/common/text.h"

namespace fs = std::filesystem;

namespace scanfuse_test {
namespace {

// Writes a value at a byte offset and grows the vector when it ends too early. The memcpy matters
// because fields such as the double at 131 are not aligned.
template <class T>
void put(std::vector<uint8_t>& bytes, size_t at, T value) {
  if (bytes.size() < at + sizeof value) bytes.resize(at + sizeof value);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Has no bounds check: the caller must know that the whole value lies inside the vector.
template <class T>
T get(const std::vector<uint8_t>& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// A variable that is set but empty counts as unset.
std::string environmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

std::string sourceDir() { return environmentOr("HF_SOURCE_DIR", "."); }
std::string binaryDir() { return environmentOr("HF_BINARY_DIR", SCANFUSE_BINARY_DIR); }
std::string lasSample(const std::string& name) { return sourceDir() + "/../shared/data/las/" + name; }
std::string codecFolder(const std::string& codec) { return std::string(SCANFUSE_CODEC_DIR) + "/" + codec; }

ScratchDir::ScratchDir() {
  // The process id keeps parallel test programs apart and the counter keeps folders within one
  // process apart. A folder left by an earlier process with the same id is emptied first.
  static std::atomic<int> next{0};
  path_ = binaryDir() + "/scanfuse-scratch/" + std::to_string(getpid()) + "-" + std::to_string(next++);
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Gives the owner full rights again in case a test took them from the folder, since its entries
  // could not be removed otherwise. The error code overloads keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::list() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted to allow a direct comparison with an
  // expected list.
  std::sort(names.begin(), names.end());
  return names;
}

std::u16string wide(const std::string& text) { return standin::fromUtf8(text); }
bool exists(const std::string& path) { return fs::exists(path); }

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string sha256OfFile(const std::string& path) {
  // The path stands in single quotes, so it must not contain one itself.
  const std::string command = "sha256sum -b '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char digest[65] = {};
  const size_t read = std::fread(digest, 1, 64, pipe);
  pclose(pipe);
  // The digest is the first 64 characters of the output. A missing file prints nothing there, so
  // the short read gives an empty string.
  return read == 64 ? std::string(digest, 64) : std::string();
}

std::vector<uint8_t> LasFile::bytes() const {
  // The header fields reach up to byte 227, so the buffer starts at least that long even for a
  // smaller pointOffset; the later resize cuts or keeps it to exactly pointOffset bytes.
  std::vector<uint8_t> out(std::max<size_t>(227, pointOffset), 0);
  std::memcpy(out.data(), "LASF", 4);
  out[24] = 1;
  out[25] = 2;
  put<uint16_t>(out, 94, 227);
  put<uint32_t>(out, 96, pointOffset);
  out[104] = format;
  put<uint16_t>(out, 105, recordLength);
  // A declaredCount of 0 or more goes into the header whatever the number of points, which lets a
  // test build a header that disagrees with its records.
  put<uint32_t>(out, 107, uint32_t(declaredCount < 0 ? points.size() : size_t(declaredCount)));
  double low[3], high[3];
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = min[axis];
    high[axis] = max[axis];
  }
  // The min and max fields are used as given when boundsFromPoints is off or there are no points.
  if (boundsFromPoints && !points.empty()) {
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = 1e300;
      high[axis] = -1e300;
    }
    for (const LasPoint& p : points) {
      const int32_t raw[3] = {p.x, p.y, p.z};
      for (int axis = 0; axis < 3; ++axis) {
        double v = raw[axis] * scale[axis] + offset[axis];
        low[axis] = std::min(low[axis], v);
        high[axis] = std::max(high[axis], v);
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    put<double>(out, 131 + 8 * axis, scale[axis]);
    put<double>(out, 155 + 8 * axis, offset[axis]);
    // The header stores the maximum before the minimum for each axis: x at 179 and 187, y at 195
    // and 203, z at 211 and 219.
    put<double>(out, 179 + 16 * axis, high[axis]);
    put<double>(out, 187 + 16 * axis, low[axis]);
  }
  out.resize(pointOffset);
  for (const LasPoint& p : points) {
    size_t at = out.size();
    out.resize(at + recordLength, 0);
    put<int32_t>(out, at + 0, p.x);
    put<int32_t>(out, at + 4, p.y);
    put<int32_t>(out, at + 8, p.z);
    put<uint16_t>(out, at + 12, p.intensity);
    // This write does not grow the vector, so recordLength must be at least 16.
    out[at + 15] = p.classification;
    // Colour follows the 20 base bytes in format 2 and the 8-byte GPS time as well in formats 3
    // and 5. With format 3 and length 34, 28 + 6 just fits; a shorter record gets no colour.
    int colourAt = format == 2 ? 20 : (format == 3 || format == 5) ? 28 : -1;
    if (colourAt >= 0 && size_t(colourAt + 6) <= recordLength) {
      put<uint16_t>(out, at + colourAt, p.red);
      put<uint16_t>(out, at + colourAt + 2, p.green);
      put<uint16_t>(out, at + colourAt + 4, p.blue);
    }
  }
  return out;
}

std::vector<uint8_t> xybBytes(const std::vector<XybRecord>& records, const std::vector<std::string>& lines) {
  std::vector<std::string> header = lines;
  if (header.empty()) header = {"# FARO XYZ binary format v1", "ScanPosition 0 0 0", "Rows 10", "Cols 10"};
  std::vector<uint8_t> out;
  for (const std::string& line : header) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
  }
  out.insert(out.end(), {0, 0, 0, 0});
  for (const XybRecord& r : records) {
    // The start is taken before put() grows the vector. The last field ends at 24 + 2, which makes
    // each record 26 bytes.
    size_t at = out.size();
    put<double>(out, at, r.x);
    put<double>(out, at + 8, r.y);
    put<double>(out, at + 16, r.z);
    put<uint16_t>(out, at + 24, r.reflectance);
  }
  return out;
}

bool readLasDirect(const std::string& path, LasHeader& header, std::vector<ScanPoint>& points) {
  std::vector<uint8_t> bytes = readBytes(path);
  points.clear();
  if (bytes.size() < 227 || std::memcmp(bytes.data(), "LASF", 4) != 0) return false;
  header.pointOffset = get<uint32_t>(bytes, 96);
  header.format = bytes[104];
  header.recordLength = get<uint16_t>(bytes, 105);
  header.count = get<uint32_t>(bytes, 107);
  double scale[3], offset[3];
  for (int axis = 0; axis < 3; ++axis) {
    scale[axis] = get<double>(bytes, 131 + 8 * axis);
    offset[axis] = get<double>(bytes, 155 + 8 * axis);
    header.max[axis] = get<double>(bytes, 179 + 16 * axis);
    header.min[axis] = get<double>(bytes, 187 + 16 * axis);
  }
  // The header is still filled and the result is true for a format above 5, but the point list
  // stays empty.
  if (header.format > 5 || header.recordLength == 0) return true;
  for (uint32_t i = 0; i < header.count; ++i) {
    size_t at = size_t(header.pointOffset) + size_t(i) * header.recordLength;
    // A count larger than the file holds ends the list at the last whole record.
    if (at + header.recordLength > bytes.size()) break;
    ScanPoint p{};
    p.x = get<int32_t>(bytes, at) * scale[0] + offset[0];
    p.y = get<int32_t>(bytes, at + 4) * scale[1] + offset[1];
    p.z = get<int32_t>(bytes, at + 8) * scale[2] + offset[2];
    p.intensity = get<uint16_t>(bytes, at + 12);
    // The low five bits are the class; the upper three are flags in these formats.
    p.classification = bytes[at + 15] & 0x1f;
    int colourAt = header.format == 2 ? 20 : (header.format == 3 || header.format == 5) ? 28 : -1;
    if (colourAt >= 0 && colourAt + 6 <= header.recordLength) {
      p.red = get<uint16_t>(bytes, at + colourAt);
      p.green = get<uint16_t>(bytes, at + colourAt + 2);
      p.blue = get<uint16_t>(bytes, at + colourAt + 4);
    }
    points.push_back(p);
  }
  return true;
}

// The box must have a positive extent on at least one axis, because the largest extent is used as
// a divisor. For a 10 x 10 x 5 box with 1000 points, t is 1000 / 0.5 = 2000, its cube root is
// about 12.6, the cell size about 0.794 and the grid 13 x 13 x 7.
ExpectedGrid expectedGrid(const double min[3], const double max[3], uint64_t total) {
  double e[3], largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    e[axis] = max[axis] - min[axis];
    largest = std::max(largest, e[axis]);
  }
  double t = std::clamp(double(total) / 100000, 1000.0, 1000000.0);
  int significant = 0;
  double product = 1;
  for (int axis = 0; axis < 3; ++axis) {
    bool counts = true;
    // An axis thinner than a hundredth of another one is left out of the product, so a nearly flat
    // scan does not inflate the cell count.
    for (int other = 0; other < 3; ++other) counts = counts && (other == axis || e[axis] >= e[other] / 100);
    if (counts) {
      ++significant;
      product *= e[axis] / largest;
    }
  }
  t /= product;
  // The cube root is taken for two significant axes as well as for three; with one, t divides the
  // length directly.
  if (significant != 1) t = std::cbrt(t);
  ExpectedGrid grid;
  grid.cellSize = largest / t;
  for (int axis = 0; axis < 3; ++axis) grid.cells[axis] = int32_t(std::trunc(e[axis] / grid.cellSize)) + 1;
  return grid;
}

ToolRun runScanfuse(const std::vector<std::string>& arguments, const ToolOptions& options) {
  std::string program = binaryDir() + "/bin/scanfuse";
  int pipeFds[2];
  ToolRun run;
  if (pipe(pipeFds) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (options.fileSizeLimit >= 0) {
      // An ignored signal stays ignored across execv, so a write past the limit fails with an
      // error the program can handle instead of killing it.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(program.data());
    // execv wants writable char pointers, so they point into copies that live until the call.
    std::vector<std::string> copies = arguments;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write end, or the read loop would never see the end of the output.
  close(pipeFds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(got));
  close(pipeFds[0]);
  int status = 0;
  // Waiting comes after the output is drained; a child blocked on a full pipe would otherwise
  // never exit.
  waitpid(child, &status, 0);
  // Death by a signal is reported as 128 plus its number, for example 139 for signal 11.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace scanfuse_test
