/*
 * Stores one file reference as several alternative spellings of a path and turns them back into a
 * file on disk. A set normalises and checks the path, puts the full form, then derives the others
 * from it. Resolution builds candidates from the stored forms in a fixed order, asks the file
 * system about them, and may consult the host's listeners after the first. A load from a second
 * data file feeds its result back through the class's own SetFileName, so the forms are derived
 * afresh. Helpers report failure through check, so their callers wrap the work in guarded to
 * return an HRESULT.
 */
#include "sheetkit/references/fileforms.h"

#include <algorithm>
#include <iterator>

#include "com/atlcom.h"
#include "host/ovstring.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/database/smresult.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/references/relativefile.h"
#include "sheetkit/references/relativepath.h"
#include "sheetkit/strings/knownfolders.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/wstring.h"

namespace ovsm {
namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The result is bounded by the buffer, and a text too long for it comes back empty, so a caller
// that must tell the two apart measures the length first.
OmString normalised(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, path, nullptr, nullptr);
  return buffer;
}

OmString getForm(FileReferenceForms& reference, FileForm form) {
  CComBSTR value;
  check(reference.exchangeForm(form, false, &value.m_str));
  return OmString(value.m_str);
}

// Puts a form; a null text puts a null string.
void putForm(FileReferenceForms& reference, FileForm form, const WCHAR* text) {
  CComBSTR value(text);
  // Null is a legal value to put, so a null string means a failed allocation only when there was
  // text to copy.
  if (text && !value) fail(E_OUTOFMEMORY);
  check(reference.exchangeForm(form, true, &value.m_str));
}

// The text when it differs from the path (without regard to case), else null.
const WCHAR* ifDifferent(const OmString& form, const OmString& path) {
  // The pointer borrows from the form: a temporary passed here lasts just to the end of the full
  // expression, long enough for a putForm call around it.
  return !form.isEmpty() && form.collateNoCase(path) != 0 ? form.c_str() : nullptr;
}

bool isUrl(const OmString& text) { return !text.isEmpty() && PathIsURLW(text.c_str()); }

// Errors of a reachable file that may not be read: the search stops there.
constexpr DWORD kAccessErrors[] = {5, 65, 994, 1260, 1336, 1807, 1808, 1809, 7045, 8344, 8453};

bool isAccessError(DWORD error) {
  return std::find(std::begin(kAccessErrors), std::end(kAccessErrors), error) != std::end(kAccessErrors);
}

HRESULT copyOut(const OmString& text, BSTR* out) {
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.length()));
  // An empty text still yields an allocated, zero-length string, so null here means memory ran
  // out.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Whether the database keeps separate data files; off without a database.
bool separateDataFiles(IOvSmDatabase* database) {
  if (!database) return false;
  CComQIPtr<IOvSmDatabase_Internal2> internal(database);
  if (!internal) return false;
  VARIANT_BOOL separate = VARIANT_FALSE;
  check(internal->GetUseSeparateDataFiles(&separate));
  return separate == VARIANT_TRUE;
}

// The candidate of a step of the search, normalised; empty when none.
OmString candidateOf(FileReferenceForms& reference, int step) {
  OmString text;
  switch (step) {
    case 0:
      // Joined with the data file's present folder, so a set moved together with its drawings
      // finds the moved copies before the old stored path.
      text = joinRelativeFileName(reference.referenceObject());
      break;
    case 1:
      text = getForm(reference, FileForm::Full);
      break;
    case 2:
      text = getForm(reference, FileForm::Unc);
      break;
    case 3:
      text = getForm(reference, FileForm::Local);
      break;
    case 4: {
      const OmString stored = getForm(reference, FileForm::SpecialFolder);
      if (!stored.isEmpty()) text = specialFolderFormToPath(stored);
      break;
    }
    case 5: {
      const OmString stored = getForm(reference, FileForm::Environ);
      if (!stored.isEmpty()) text = environmentFormToPath(stored);
      break;
    }
    default:
      break;
  }
  return normalised(text.c_str());
}

// Returns S_OK when the first candidate looked up exists, and S_FOUND_BY_OTHER_PATH when an
// earlier lookup failed. Empty candidates are skipped without counting as a try: with no relative
// form, a hit on the full form is still S_OK.
HRESULT search(FileReferenceForms& reference, BSTR* out) {
  CComPtr<IOvSmDatabase> database;
  check(referenceDatabase(reference.referenceObject(), &database));
  const bool askListeners = separateDataFiles(database);
  bool firstTry = true;
  int restarts = 0;
  OmString firstCandidate;
  for (int step = 0; step <= 5;) {
    // Asked once step 0 has failed or was empty, before the full form is tried. Answer 1 restarts,
    // 2 goes on with the stored forms, and other values end the search.
    if (askListeners && step == 1) {
      CComPtr<IOvSmObjectId> databaseId;
      check(database->GetObjectId(&databaseId));
      const int answer = notifyListenersResolve(databaseId, OvString(firstCandidate.c_str()));
      if (answer == 1) {
        // Back to the start; a listener that always asks again ends the
        // search after the restart limit instead of holding it forever.
        if (++restarts > kMaxResolveRestarts) return kNotFound;
        // The loop header has no increment, so step 0 runs again and rereads the relative form.
        // firstTry is kept: a hit after a failed lookup and a restart still reports another path.
        step = 0;
        continue;
      }
      if (answer != 2) return kNotFound;
    }
    const OmString candidate = candidateOf(reference, step);
    if (step == 0) firstCandidate = candidate;
    // Advanced before the skip below; otherwise an empty candidate would be tried forever.
    ++step;
    if (candidate.isEmpty()) continue;
    if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) {
      check(copyOut(preferLocalForm(reference, candidate), out));
      return firstTry ? S_OK : OvSmHResult::S_FOUND_BY_OTHER_PATH;
    }
    // The error must be read before another system call replaces it. Error 5 on the first lookup
    // gives E_ACCESSDENIED; after an earlier miss it gives kNotFound, and later forms stay
    // untried.
    if (isAccessError(GetLastError())) return firstTry ? E_ACCESSDENIED : kNotFound;
    firstTry = false;
  }
  return kNotFound;
}

}  // namespace

OmString preferLocalForm(FileReferenceForms& reference, const OmString& found) {
  OmString path = absoluteLongPath(found.c_str());
  // The stored full form decides, not the found path: a reference set as Y:\proj\r.dwg but found
  // through its network form is handed out with a drive letter. Without a conversion the long path
  // stays.
  if (!getForm(reference, FileForm::Full).startsWith(u"\\\\", false)) {
    OmString local;
    if (uncToLocalPath(path, local) == kPathConverted) path = local;
  }
  return path;
}

HRESULT setFileNameForms(FileReferenceForms& reference, const WCHAR* path, bool computeRelative) {
  return guarded([&]() -> HRESULT {
    // A path the buffers cannot hold is refused, not taken for an empty one.
    if (path && wcsnlen(path, kPathBufferSize) >= static_cast<size_t>(kPathBufferSize)) return E_INVALIDARG;
    OmString full = normalised(path);
    if (!full.isEmpty()) {
      // Checked before the first put, so a malformed path leaves the stored forms as they were.
      if (validatePath(full.c_str(), 0) != 0) return E_INVALIDARG;
      full = absoluteLongPath(full.c_str());
    }
    // Put first: an unlocked database refuses here, before another form has changed.
    putForm(reference, FileForm::Full, full.c_str());
    if (full.isEmpty()) {
      for (FileForm form :
           {FileForm::Unc, FileForm::Local, FileForm::Relative, FileForm::SpecialFolder, FileForm::Environ})
        putForm(reference, form, u"");
      return S_OK;
    }
    OmString unc, local;
    // Null replaces a form that is unavailable or equals the path, so no spelling of the previous
    // file survives. For a shared D:\Data\Sets\x.dwg the network form is stored and the local form
    // is null.
    putForm(reference, FileForm::Unc, toUncPath(full, unc) == kPathConverted ? ifDifferent(unc, full) : nullptr);
    putForm(reference, FileForm::Local,
            uncToLocalPath(full, local) == kPathConverted ? ifDifferent(local, full) : nullptr);
    if (computeRelative) {
      CComBSTR given(full.c_str());
      CComBSTR relative;
      // With no relation between file and data file the call succeeds with a null text, which then
      // clears the old relative form.
      check(computeRelativeFileName(reference.referenceObject(), given, &relative.m_str));
      putForm(reference, FileForm::Relative, relative.m_str);
    }
    putForm(reference, FileForm::SpecialFolder, ifDifferent(pathToSpecialFolderForm(full), full));
    putForm(reference, FileForm::Environ, ifDifferent(pathToEnvironmentForm(full), full));
    return S_OK;
  });
}

HRESULT setFileName(FileReferenceForms& reference, BSTR path) {
  if (reference.keepsUrls() && path && PathIsURLW(path)) {
    // Clears the six forms first, so a former path's relative form cannot be joined in place of
    // the web address.
    HRESULT hr = setFileNameForms(reference, u"", true);
    if (FAILED(hr)) return hr;
    BSTR value = path;
    return reference.exchangeForm(FileForm::Full, true, &value);
  }
  return setFileNameForms(reference, path, true);
}

HRESULT getFileName(FileReferenceForms& reference, BSTR* path) {
  if (!path) return E_POINTER;
  return guarded([&]() -> HRESULT {
    const OmString stored = getForm(reference, FileForm::Full);
    if (reference.keepsUrls() && isUrl(stored)) return copyOut(stored, path);
    const OmString joined = joinRelativeFileName(reference.referenceObject());
    // The joined path wins over the stored one without a look at the disk; the stored form serves
    // when nothing can be joined.
    return copyOut(joined.isEmpty() ? stored : joined, path);
  });
}

HRESULT resolveFileName(FileReferenceForms& reference, BSTR* path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  return guarded([&]() -> HRESULT {
    if (reference.keepsUrls()) {
      const OmString stored = getForm(reference, FileForm::Full);
      // Returned without a file lookup or a question to the listeners.
      if (isUrl(stored)) return copyOut(stored, path);
    }
    return search(reference, path);
  });
}

HRESULT setRelativeFileName(FileReferenceForms& reference, BSTR relative) {
  return guarded([&]() -> HRESULT {
    // Empty text clears the reference through SetFileName. Overlong text also normalises to empty
    // and is refused there, before the relative form is touched.
    if (normalised(relative).isEmpty()) return reference.setFileNameOfClass(relative);
    // Stored before the join, which reads it from the reference. The false below then keeps this
    // text as given instead of recomputing it.
    putForm(reference, FileForm::Relative, relative);
    const OmString joined = joinRelativeFileName(reference.referenceObject());
    if (!joined.isEmpty()) return check(setFileNameForms(reference, joined.c_str(), false));
    // The other forms would still name the former file, so they are cleared and the relative form
    // stands alone.
    for (FileForm form : {FileForm::Full, FileForm::Unc, FileForm::Local, FileForm::SpecialFolder, FileForm::Environ})
      putForm(reference, form, nullptr);
    return S_OK;
  });
}

HRESULT reanchorAfterLoad(FileReferenceForms& reference, IOvSmFiler* filer, HRESULT loaded) {
  if (FAILED(loaded)) return loaded;
  return guarded([&]() -> HRESULT {
    CComPtr<IOvSmDatabase> database;
    check(filer->GetDatabase(&database));
    checkPointer(database.p);
    CComBSTR second;
    check(database->GetSecondFileName(&second));
    // No second file name means the data is the database's own, and the forms stay as loaded.
    if (second.Length() == 0) return loaded;

    const OmString relative = getForm(reference, FileForm::Relative);
    if (!relative.isEmpty()) {
      // Joined to the second file's folder, not the database's: .\Sheets\T.dwg read from
      // D:\Tpl\tpl.dst gives D:\Tpl\Sheets\T.dwg. Setting that in D:\New\set.dst makes the
      // relative form ..\Tpl\Sheets\T.dwg.
      const OmString beside = joinRelativeToFolder(pathFolder(normalised(second.m_str).c_str()), relative);
      if (!beside.isEmpty() && GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
        CComBSTR target(preferLocalForm(reference, beside).c_str());
        return reference.setFileNameOfClass(target);
      }
    }
    CComBSTR found;
    // A target found nowhere does not fail the load; the reference keeps its loaded forms.
    if (FAILED(resolveFileName(reference, &found.m_str))) return loaded;
    return reference.setFileNameOfClass(found);
  });
}

}  // namespace ovsm
