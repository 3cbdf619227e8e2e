// Drawing files of a database: reading a whole file into new contents, and
// saving beside the target with the replace at the end.
#include <algorithm>
#include <string>
#include <vector>

#include "host/dbdatabase.h"
#include "host/dbsecurity.h"
#include "standin/common/text.h"
#include "standin/host/db/files/dbfileformat.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/references/refpaths.h"
#include "standin/host/db/testing_db.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

// The sharing a C runtime share mode leaves to others; false for another
// mode.
bool shareOfMode(int shareMode, DWORD& share) {
  // The C runtime modes name what is denied, while the Win32 flags name what is allowed, so each
  // case gives the opposite: denying writers leaves FILE_SHARE_READ. Only _SH_DENYNO also lets
  // others delete or rename the file. For an unknown mode the output stays unset.
  switch (shareMode) {
    case _SH_DENYRW:
      share = 0;
      return true;
    case _SH_DENYWR:
      share = FILE_SHARE_READ;
      return true;
    case _SH_DENYRD:
      share = FILE_SHARE_WRITE;
      return true;
    case _SH_DENYNO:
      share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      return true;
    default:
      return false;
  }
}

// Creates or empties the file and holds it without sharing while writing. A failure at any step
// removes the file, so the caller finds either all the bytes or no file.
bool writeWholeFile(const std::u16string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    // Pieces of at most 1 MiB keep the count within a DWORD. For 2,500,000 bytes the calls write
    // 1,048,576, then 1,048,576, then 402,848.
    const DWORD count = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    ok = WriteFile(file, bytes.data() + done, count, &written, nullptr) && written == count;
    done += written;
  }
  // CloseHandle stands first so that it runs after a failed write too. The handle must be gone
  // before the delete below, because the file was opened without sharing.
  ok = CloseHandle(file) && ok;
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

// The path with its extension (after the last dot of the file name)
// replaced by ".bak", or ".bak" added when it has none.
std::u16string backupPath(const std::u16string& path) {
  // The separators matter when only a folder has a dot: "T:\a.b\sheet" has its last dot before the
  // last separator, so it becomes "T:\a.b\sheet.bak", while "T:\a.dwg" becomes "T:\a.bak".
  const size_t name = path.find_last_of(u"\\/:");
  const size_t dot = path.find_last_of(u'.');
  const bool hasExtension = dot != std::u16string::npos && (name == std::u16string::npos || dot > name);
  return (hasExtension ? path.substr(0, dot) : path) + u".bak";
}

// A directory counts as existing too, and any failure to get the attributes counts as absent.
bool fileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether another open of an existing file refuses a writer that replaces
// it (an open that does not share both write and delete).
bool heldElsewhere(const WCHAR* path) {
  // This open shares everything itself, so a sharing violation can only come from the way someone
  // else holds the file. OPEN_EXISTING keeps the probe from creating a missing target.
  HANDLE file = CreateFileW(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  // Other errors, such as a missing file, do not count as held; the write and the renames that
  // follow report them as eFileAccessErr.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

namespace standin::host::db {

// The whole file, read and closed: eOK, eFileNotFound, eFileAccessErr,
// eFileSharingViolation when an open elsewhere refuses the sharing.
Vorn::ErrorStatus readWholeFile(const WCHAR* path, DWORD share, std::vector<uint8_t>& bytes) {
  // Asking for the attributes first separates a missing file from one that exists but cannot be
  // opened, and catches a directory before the open.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Vorn::eFileNotFound;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Vorn::eFileAccessErr;
  HANDLE file = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? Vorn::eFileSharingViolation : Vorn::eFileAccessErr;
  }
  Vorn::ErrorStatus status = Vorn::eOK;
  uint8_t chunk[65536];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr)) {
      status = Vorn::eFileAccessErr;
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (read == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  CloseHandle(file);
  return status;
}

}  // namespace standin::host::db

Vorn::ErrorStatus OvDbDatabase::readDwgFile(const WCHAR* fileName, OpenMode, bool allowCodePageConversion,
                                            const WCHAR* password) {
  // The open mode has no effect on this path: every such read shares the file fully.
  return readDwgFile(fileName, _SH_DENYNO, allowCodePageConversion, password);
}

Vorn::ErrorStatus OvDbDatabase::readDwgFile(const WCHAR* fileName, int shareMode, bool, const WCHAR*) {
  DWORD share = 0;
  // The last test also fills in the share flags, so it has to run before they are passed on.
  if (fileName == nullptr || fileName[0] == u'\0' || !shareOfMode(shareMode, share)) return Vorn::eInvalidInput;
  return standin::host::db::readDrawingFile(this, fileName, share, false);
}

Vorn::ErrorStatus OvDbDatabase::dxfIn(const WCHAR* fileName, const WCHAR*) {
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  return standin::host::db::readDrawingFile(this, fileName, FILE_SHARE_READ | FILE_SHARE_WRITE, true);
}

namespace standin::host::db {

Vorn::ErrorStatus readDrawingFile(OvDbDatabase* database, const WCHAR* fileName, DWORD share, bool dxf) {
  // This is a reference to the database's own slot, so assigning to it below exchanges the
  // contents the database works with, while the database object keeps its address.
  std::unique_ptr<OvDbDatabaseImpl>& impl = database->implSlot();
  for (const auto& [handle, stub] : impl->stubsByHandle()) {
    // Replacing the contents under an open object would pull it from under its user, so one open
    // object is enough to refuse, before the file is touched.
    if (stub->object != nullptr && OvDbObjectAccess::isOpen(stub->object)) return Vorn::eWasOpenForRead;
  }
  if (Vorn::ErrorStatus injected = injectedReadFailure(); injected != Vorn::eOK) return injected;
  std::vector<uint8_t> bytes;
  Vorn::ErrorStatus status = readWholeFile(fileName, share, bytes);
  if (status != Vorn::eOK) return status;

  // The file is read into new contents; the old ones come back on failure.
  std::unique_ptr<OvDbDatabaseImpl> old = std::move(impl);
  // The readers add objects through the database itself, so the new contents must already be in
  // its slot when they start.
  impl = std::make_unique<OvDbDatabaseImpl>(database);
  impl->runtimeId = old->runtimeId;
  int release = 0;
  // A DXF file is plain text from offset 0; the other reader is given the bytes with the magic
  // still in front.
  status = dxf ? readDrawingText(bytes, 0, database, release) : readDrawingBytes(bytes, database, release);
  if (status != Vorn::eOK) {
    for (const auto& [handle, stub] : impl->stubsByHandle()) {
      // A read that stops halfway can leave objects open, and they are closed before the contents
      // holding them are dropped.
      if (stub->object != nullptr) OvDbObjectAccess::closeAll(stub->object);
    }
    impl = std::move(old);
    // For DXF every parse failure comes out as one status, while failures to open or read the file
    // have already returned their own.
    return dxf ? Vorn::eDxfReadAborted : status;
  }
  impl->fileName = fileName;
  impl->originalFileName = refs::fullPathOf(fileName).c_str();
  // The release number is taken over as it stands, so it may be one for which writeDrawingFile has
  // no magic, such as 33.
  impl->originalVersion = static_cast<OvDb::OvDbDwgVersion>(release);
  impl->lastSavedVersion = impl->originalVersion;
  impl->inputFiler = std::make_shared<test::MemoryDwgFiler>(OvDb::kFileFiler, impl->originalVersion, impl->maintenance);
  // These settings belong to the running database and not to the file, so they carry over from the
  // old contents.
  impl->undoRecording = old->undoRecording;
  impl->retainThumbnail = old->retainThumbnail;
  impl->fieldsChange = old->fieldsChange;
  impl->modifications = 0;
  // The old contents let go of their references and objects while they can still be reached
  // through this pointer; only then are they handed to the new ones.
  old->xrefDatabases.clear();
  old->dropObjects();
  impl->retire(std::move(old));
  return Vorn::eOK;
}

}  // namespace standin::host::db

Vorn::ErrorStatus OvDbDatabase::saveAs(const WCHAR* fileName, bool makeBackup, OvDb::OvDbDwgVersion version,
                                       const OvSecurityParams* security) {
  return standin::host::db::writeDrawingFile(this, fileName, makeBackup, version, security, false);
}

Vorn::ErrorStatus OvDbDatabase::dxfOut(const WCHAR* fileName, int, OvDb::OvDbDwgVersion version) {
  return standin::host::db::writeDrawingFile(this, fileName, false, version, nullptr, true);
}

namespace standin::host::db {

// The whole text is built in memory and written to a partial file beside the target, and only
// renames touch the target itself. A refusal or failure before the renames therefore leaves the
// old drawing as it was.
Vorn::ErrorStatus writeDrawingFile(OvDbDatabase* database, const WCHAR* fileName, bool makeBackup,
                                   OvDb::OvDbDwgVersion version, const OvSecurityParams* security, bool dxf) {
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  // Only releases with a magic can be written, so version 33 is refused here although a file
  // carrying it can be read. The test holds for DXF too, where the magic itself is not written.
  const char* magic = releaseMagic(version);
  if (magic == nullptr) return Vorn::eInvalidInput;
  if (Vorn::ErrorStatus injected = injectedSaveFailure(); injected != Vorn::eOK) return injected;
  if (!dxf) {
    if (Vorn::ErrorStatus injected = injectedSaveFailureFor(fileName); injected != Vorn::eOK) return injected;
    if (heldElsewhere(fileName)) return Vorn::eFileSharingViolation;
  }
  // The file records the save fidelity the host saves with.
  const int16_t* fidelity = hostShortVariable(u"SAVEFIDELITY");
  // The host's value is put in only while the text is written and taken out again before the
  // status is looked at, so a failed save does not change it. It is stored for good after the
  // renames succeed.
  const int16_t keptFidelity = database->impl()->saveFidelity;
  if (!dxf && fidelity != nullptr) database->impl()->saveFidelity = *fidelity;
  std::string text;
  // A drawing file gets the given security parameters; a DXF file keeps
  // the drawing's own marks.
  Vorn::ErrorStatus status = writeDrawingText(database, version, text, security, !dxf);
  database->impl()->saveFidelity = keptFidelity;
  if (status != Vorn::eOK) return status;

  const std::u16string target = fileName;
  // The partial file lies in the target's own folder, so the final step is a rename within one
  // folder.
  const std::u16string partial = target + u".partial~";
  if (!writeWholeFile(partial, dxf ? text : std::string(magic) + text)) return Vorn::eFileAccessErr;
  const std::u16string backup = backupPath(target);
  // Without an existing target there is nothing to keep, so the back-up step is skipped even when
  // it was asked for.
  const bool backedUp = makeBackup && fileExists(target);
  // An earlier back-up is replaced. If this rename fails the target has not moved, and only the
  // partial file needs removing.
  if (backedUp && !MoveFileExW(target.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(partial.c_str());
    return Vorn::eFileAccessErr;
  }
  if (!MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // The old file goes back where it was.
    if (backedUp) MoveFileExW(backup.c_str(), target.c_str(), 0);
    DeleteFileW(partial.c_str());
    return Vorn::eFileAccessErr;
  }
  OvDbDatabaseImpl& impl = *database->impl();
  // A DXF file is an export: the database keeps its file name, last saved version, security marks
  // and modification count.
  if (dxf) return Vorn::eOK;
  impl.fileName = fileName;
  impl.lastSavedVersion = version;
  impl.secured = security != nullptr;
  impl.securityFlags = security != nullptr ? security->ulFlags : 0;
  if (fidelity != nullptr) impl.saveFidelity = *fidelity;
  impl.modifications = 0;
  recordSave(database, fileName, version, makeBackup, security);
  return Vorn::eOK;
}

}  // namespace standin::host::db

Vorn::ErrorStatus OvDbDatabase::getFilename(const WCHAR*& fileName) const {
  // The pointer leads into the database's stored name, so a caller that needs it past a later save
  // or read has to copy the text.
  fileName = mImpl->fileName.kwszPtr();
  return Vorn::eOK;
}

OvDb::OvDbDwgVersion OvDbDatabase::originalFileVersion() const { return mImpl->originalVersion; }
OvDb::OvDbDwgVersion OvDbDatabase::lastSavedAsVersion() const { return mImpl->lastSavedVersion; }

OvDb::MaintenanceReleaseVersion OvDbDatabase::originalFileMaintenanceVersion() const { return mImpl->maintenance; }
OvDbDwgFiler* OvDbDatabase::inputFiler() const { return mImpl->inputFiler.get(); }
bool OvDbDatabase::isEMR() const { return mImpl->emr; }
bool ovdbIsIPA(const OvDbDatabase* database) { return database != nullptr && database->impl()->ipa; }

OvSecurityParams* OvDbDatabase::cloneSecurityParams() const {
  // Null means the drawing is not secured. Otherwise the caller gets a new object with only the
  // flags filled in and gives it back through disposeSecurityParams.
  if (!mImpl->secured) return nullptr;
  auto* params = new OvSecurityParams;
  params->ulFlags = mImpl->securityFlags;
  return params;
}

void OvDbDatabase::disposeSecurityParams(const OvSecurityParams* params) {
  if (params == nullptr) return;
  // Both strings are released as arrays and the object with delete, so a caller that fills them in
  // must allocate them with new[].
  delete[] params->wszPassword;
  delete[] params->wszProviderName;
  delete params;
}
