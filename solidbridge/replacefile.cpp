// Writing through a temporary sibling file that replaces the target.
#include "solidbridge/replacefile.h"

#include "win/crtfile.h"
#include "win/fileapi.h"

namespace {
// The folder part of a path, with its separator ("." for a bare name).
std::u16string folderOf(const std::u16string& path) {
  size_t end = path.find_last_of(u"\\/");
  if (end != std::u16string::npos) return path.substr(0, end + 1);
  if (path.size() >= 2 && path[1] == u':') return path.substr(0, 2);  // "C:name": the drive's current folder
  return u".";
}
}  // namespace

ReplacingFile::~ReplacingFile() {
  close();
  if (!mTemporary.empty()) DeleteFileW(mTemporary.c_str());
}

bool ReplacingFile::open(const WCHAR* target, bool text) {
  if (!target || !*target || mStream || !mTemporary.empty()) return false;
  mTarget = target;
  WCHAR name[MAX_PATH];
  if (GetTempFileNameW(folderOf(mTarget).c_str(), u"sav", 0, name) == 0) return false;
  mTemporary = name;
  return _wfopen_s(&mStream, mTemporary.c_str(), text ? u"w" : u"wb") == 0;
}

bool ReplacingFile::close() {
  if (!mStream) return !mWriteFailed;
  if (std::fclose(mStream) != 0) mWriteFailed = true;
  mStream = nullptr;
  return !mWriteFailed;
}

bool ReplacingFile::commit() {
  if (mTemporary.empty() || !close()) return false;
  if (!MoveFileExW(mTemporary.c_str(), mTarget.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  mTemporary.clear();
  return true;
}
