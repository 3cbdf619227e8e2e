/*
 * Turns a reference's path into a form relative to its data file's folder, and joins that form
 * back into an absolute path. computeRelativeFileName brings file and folder to one comparable
 * form, has makeRelativePath relate them and keeps the result only if it is relative.
 * joinRelativeFileName reads the data file's present name, so a sheet set moved together with its
 * drawings still finds them. The first returns an HRESULT, the second an empty string on failure.
 */
#include "sheetkit/references/relativefile.h"

#include "com/atlcom.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/references/relativepath.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "sheetkit/strings/reachability.h"
#include "win/fileapi.h"

namespace ovsm {
namespace {

OmString normalised(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, path, nullptr, nullptr);
  return buffer;
}

// The form compared when relating paths: the network form where the path
// has one, else its canonical form.
OmString comparableForm(const OmString& path) {
  OmString unc;
  if (toUncPath(path, unc) == kPathConverted) return unc;
  return canonicalPath(path);
}

}  // namespace

HRESULT referenceDatabase(IOvSmPersist* reference, IOvSmDatabase** database) {
  *database = nullptr;
  CComPtr<IOvSmObjectId> id;
  // A failed or null id counts as having no database; a failure of GetDatabase itself is passed
  // on.
  if (FAILED(reference->GetObjectId(&id)) || !id) return S_FALSE;
  HRESULT hr = reference->GetDatabase(database);
  if (FAILED(hr)) return hr;
  return *database ? S_OK : S_FALSE;
}

OmString databaseFileName(IOvSmDatabase* database) {
  CComBSTR name;
  check(database->GetFileName(&name));
  return OmString(name.m_str);
}

OmString absoluteLongPath(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, path, nullptr, nullptr);
  if (buffer[0] == 0) return OmString();
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(buffer, kPathBufferSize, full, nullptr);
  // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in
  // both cases the normalised path is used instead.
  if (length > 0 && length < kPathBufferSize) {
    longPathCache().lookup(full);
    return full;
  }
  longPathCache().lookup(buffer);
  return buffer;
}

}  // namespace ovsm

HRESULT computeRelativeFileName(IOvSmPersist* reference, BSTR path, BSTR* relative) {
  if (!relative) return E_POINTER;
  *relative = nullptr;
  if (!reference) return E_POINTER;
  return ovsm::guarded([&]() -> HRESULT {
    const OmString target = ovsm::absoluteLongPath(path);
    if (target.isEmpty()) return S_FALSE;
    CComPtr<IOvSmDatabase> database;
    if (ovsm::check(ovsm::referenceDatabase(reference, &database)) != S_OK) return S_FALSE;
    const OmString dataFile = ovsm::absoluteLongPath(ovsm::databaseFileName(database).c_str());
    OmString folder = pathFolder(dataFile.c_str());
    if (folder.endsWith(u":", false)) folder.append(u"\\");
    if (folder.isEmpty()) return S_FALSE;

    OmString unc;
    // The folder gets the same conversion as the target: a network form and a drive letter share
    // no root and could not be related.
    folder = toUncPath(folder, unc) == kPathConverted ? unc : canonicalPath(folder);
    const OmString comparable = ovsm::normalised(ovsm::comparableForm(target).c_str());
    if (comparable.isEmpty()) return S_FALSE;

    WCHAR buffer[kPathBufferSize];
    const std::u16string& text = comparable.str();
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    makeRelativePath(buffer, folder.c_str());
    // With no common root the buffer still holds a full path such as E:\Other\x.dwg, which is
    // reported as S_FALSE.
    if (!isRelativePath(buffer)) return S_FALSE;
    *relative = SysAllocString(buffer);
    return *relative ? S_OK : E_OUTOFMEMORY;
  });
}

OmString joinRelativeToFolder(const OmString& folder, const OmString& relative) {
  if (relative.isEmpty() || folder.isEmpty()) return OmString();
  WCHAR candidate[kPathBufferSize];
  makePath(candidate, folder.c_str(), relative.c_str(), nullptr);
  // This test must come before GetFullPathNameW, which silently drops surplus .. steps:
  // D:\Proj\..\..\x.dwg would become D:\x.dwg.
  if (candidate[0] == 0 || !relativePathStaysInRoot(candidate)) return OmString();
  WCHAR full[kPathBufferSize];
  const DWORD length = GetFullPathNameW(candidate, kPathBufferSize, full, nullptr);
  return length > 0 && length < kPathBufferSize ? OmString(full) : OmString(candidate);
}

OmString joinRelativeFileName(IOvSmPersist* reference) {
  if (!reference) return OmString();
  try {
    CComQIPtr<IOvSmFileReference_Internal> internal(reference);
    if (!internal) return OmString();
    CComBSTR relative;
    if (FAILED(internal->GetRelativeFileName(&relative)) || relative.Length() == 0) return OmString();
    CComPtr<IOvSmDatabase> database;
    if (ovsm::referenceDatabase(reference, &database) != S_OK) return OmString();
    const OmString dataFile = ovsm::normalised(ovsm::databaseFileName(database).c_str());
    return joinRelativeToFolder(pathFolder(dataFile.c_str()), OmString(relative.m_str));
  } catch (...) {
    return OmString();
  }
}
