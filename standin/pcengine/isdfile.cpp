/*
 * Reads and writes the ISD container through Win32 file calls. readIsdIndex walks a file once and
 * notes where each entry's data lies. mergeIsdFiles indexes its inputs that way before it creates
 * the output and then copies the data ranges across, while importScan wraps one raw file as a
 * single entry. Both writers lay down the header, then an entry start directly followed by its
 * data, so the order of calls is the file format. Once the output exists, they end in finish or
 * abandon, which try to delete it after a failure.
 */
#include "standin/pcengine/isdfile.h"

#include <cstring>
#include <memory>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace standin::pcengine {
namespace {

constexpr char kMagic[8] = {'H', 'F', 'I', 'S', 'D', 0, 1, 0};
// Bounds one read or write, so a 64-bit size is always handed to Win32 in counts that fit a DWORD.
constexpr DWORD kChunk = 1 << 20;

struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }
  // False when closing reports a failure (the last write-back of an output).
  bool close() {
    // The handle is cleared before CloseHandle runs, so a later close() or the destructor finds
    // nothing left to close, even if this close fails.
    HANDLE open = handle;
    handle = INVALID_HANDLE_VALUE;
    return open == INVALID_HANDLE_VALUE || CloseHandle(open);
  }
  bool openRead(const std::u16string& path) {
    handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return handle != INVALID_HANDLE_VALUE;
  }
  bool create(const std::u16string& path) {
    handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  }
  // Gives -1 on failure; importScan tests for it, and in readIsdIndex it falls under the minimum
  // size.
  int64_t size() {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
  }
  bool seek(uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    return SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != FALSE;
  }
  // ReadFile also succeeds with fewer bytes at the end of a file, so the count has to match too.
  bool read(void* data, DWORD bytes) {
    DWORD done = 0;
    return ReadFile(handle, data, bytes, &done, nullptr) && done == bytes;
  }
  bool write(const void* data, DWORD bytes) {
    DWORD done = 0;
    return WriteFile(handle, data, bytes, &done, nullptr) && done == bytes;
  }
  template <class T>
  bool put(const T& value) {
    return write(&value, sizeof value);
  }
};

// Copies `size` bytes from the current position of `from` to `to`.
bool copyBytes(File& from, File& to, uint64_t size, int32_t& failure) {
  // A size of 2,500,000 goes in pieces of 1,048,576, 1,048,576 and 402,848 bytes. A size of 0
  // skips the loop and succeeds. `failure` is set only when false is returned.
  std::unique_ptr<char[]> buffer(new char[kChunk]);
  while (size > 0) {
    DWORD chunk = size < kChunk ? DWORD(size) : kChunk;
    if (!from.read(buffer.get(), chunk)) {
      failure = kFileNotOpened;
      return false;
    }
    if (!to.write(buffer.get(), chunk)) {
      failure = kFileNotWritten;
      return false;
    }
    size -= chunk;
  }
  return true;
}

// Only a missing file or folder counts as not found; any other error, such as a sharing violation,
// becomes kFileNotOpened.
int32_t openFailure(DWORD error) {
  return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? kFileNotFound : kFileNotOpened;
}

// Cuts after the last separator of either kind; a path without one is taken whole.
std::string fileNameOf(const std::u16string& path) {
  size_t slash = path.find_last_of(u"\\/");
  return standin::toUtf8(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

bool putHeader(File& out, uint32_t entries) { return out.write(kMagic, sizeof kMagic) && out.put(entries); }

// The length counts UTF-8 bytes, not characters. The caller must write exactly `size` bytes of
// data next.
bool putEntryStart(File& out, const std::string& name, uint64_t size) {
  return out.put(uint32_t(name.size())) && out.write(name.data(), DWORD(name.size())) && out.put(size);
}

// Closes and removes an output that was not finished.
int32_t abandon(File& out, const std::u16string& path, int32_t result) {
  // The close comes first because create() shares the file with nobody, and an open handle would
  // block the deletion.
  out.close();
  DeleteFileW(path.c_str());
  return result;
}

// Closes a written output: only a close that succeeds makes it whole.
int32_t finish(File& out, const std::u16string& path) {
  if (out.close()) return kOk;
  DeleteFileW(path.c_str());
  return kFileNotWritten;
}

}  // namespace

// Entries found before a failure stay in the vector, so the return value decides whether they may
// be used.
bool readIsdIndex(const std::u16string& path, std::vector<IsdEntry>& entries, DWORD& error) {
  entries.clear();
  error = 0;
  File in;
  if (!in.openRead(path)) {
    error = GetLastError();
    return false;
  }
  int64_t size = in.size();
  char magic[8];
  uint32_t count = 0;
  // The fixed header takes 12 bytes: 8 of magic and 4 of count.
  if (size < 12 || !in.read(magic, 8) || std::memcmp(magic, kMagic, 8) != 0 || !in.read(&count, 4)) return false;
  uint64_t position = 12;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t nameLength = 0;
    // `position` starts within the file, and each length is compared with the bytes that remain,
    // so a huge stored length is refused without first being added to the position.
    if (uint64_t(size) - position < 4 || !in.read(&nameLength, 4)) return false;
    position += 4;
    // The 8 is the data length field behind the name. The check precedes the allocation of the
    // name.
    if (uint64_t(size) - position < uint64_t(nameLength) + 8) return false;
    std::string name(nameLength, '\0');
    uint64_t dataSize = 0;
    if ((nameLength > 0 && !in.read(name.data(), nameLength)) || !in.read(&dataSize, 8)) return false;
    position += nameLength + 8;
    if (uint64_t(size) - position < dataSize) return false;
    // For one entry "a.las" with 6 bytes of data, the offset is 12 + 4 + 5 + 8 = 29 and the file
    // ends at 35.
    entries.push_back({std::move(name), position, dataSize});
    position += dataSize;
    if (!in.seek(position)) return false;
  }
  // Bytes left over after the last entry also make the file invalid.
  return position == uint64_t(size);
}

// The input is opened and measured before the output is created, because CREATE_ALWAYS would empty
// an existing output even when the input is missing.
int32_t importScan(const std::u16string& input, const std::u16string& output) {
  File in;
  if (!in.openRead(input)) return openFailure(GetLastError());
  int64_t size = in.size();
  if (size < 0) return kFileNotOpened;
  File out;
  if (!out.create(output)) return kFileNotCreated;
  if (!putHeader(out, 1) || !putEntryStart(out, fileNameOf(input), uint64_t(size))) {
    return abandon(out, output, kFileNotWritten);
  }
  int32_t failure = kOk;
  if (!copyBytes(in, out, uint64_t(size), failure)) return abandon(out, output, failure);
  return finish(out, output);
}

// All inputs are indexed first: the header needs the total count up front, and a bad input is then
// refused before the output is touched. The same path may be listed twice.
int32_t mergeIsdFiles(const std::vector<std::u16string>& inputs, const std::u16string& output) {
  if (inputs.empty()) return kUnknown;
  std::vector<std::vector<IsdEntry>> indexes(inputs.size());
  uint64_t total = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    DWORD error = 0;
    if (!readIsdIndex(inputs[i], indexes[i], error)) return error ? openFailure(error) : kFileWrongFormat;
    total += indexes[i].size();
  }
  if (total > UINT32_MAX) return kFileWrongFormat;
  File out;
  if (!out.create(output)) return kFileNotCreated;
  if (!putHeader(out, uint32_t(total))) return abandon(out, output, kFileNotWritten);
  for (size_t i = 0; i < inputs.size(); ++i) {
    File in;
    if (!in.openRead(inputs[i])) return abandon(out, output, openFailure(GetLastError()));
    for (const IsdEntry& entry : indexes[i]) {
      int32_t failure = kOk;
      if (!putEntryStart(out, entry.name, entry.size)) return abandon(out, output, kFileNotWritten);
      if (!in.seek(entry.offset) || !copyBytes(in, out, entry.size, failure)) {
        // If `failure` is still kOk, the seek failed and copyBytes never ran; that is reported
        // like a failed read.
        return abandon(out, output, failure == kOk ? kFileNotOpened : failure);
      }
    }
  }
  return finish(out, output);
}

}  // namespace standin::pcengine
