// The database's part in references to outside files: the original file
// name, the lighting units, the text style table, the material dictionary,
// the data-link manager, the host's internal calls and the read from a
// temporary copy.
#include <string>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbdatalink.h"
#include "host/dbsymtb.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/dbnameddicts.h"
#include "standin/host/db/references/refpaths.h"
#include "win/crtfile.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/system.h"

const WCHAR* OvDbDatabase::originalFileName() const { return mImpl->originalFileName.kwszPtr(); }

// Gives the same pointer as the overload above, into text held by the database, and has no failing
// case.
Vorn::ErrorStatus OvDbDatabase::originalFileName(const WCHAR*& fileName) const {
  fileName = originalFileName();
  return Vorn::eOK;
}

int16_t OvDbDatabase::lightingUnits() const { return mImpl->lightingUnits; }

// Accepts 0, 1 and 2; a value such as 3 or -1 is refused and the old setting stays.
Vorn::ErrorStatus OvDbDatabase::setLightingUnits(int16_t units) {
  if (units < 0 || units > 2) return Vorn::eInvalidInput;
  mImpl->lightingUnits = units;
  return Vorn::eOK;
}

namespace {
// The text style table and its style "Standard", made on first use.
void makeTextStyleTable(OvDbDatabase* database, OvDbDatabaseImpl& impl) {
  // A set id means the table exists, so repeated calls do not add a second one.
  if (!impl.textStyleTable.isNull()) return;
  auto* table = new OvDbTextStyleTable();
  // The table goes into the database first, which fills in the id that later calls test; the style
  // record is then added to it.
  database->addOvDbObject(impl.textStyleTable, table);
  auto* standard = new OvDbTextStyleTableRecord();
  standard->setName(u"Standard");
  standard->setFileName(u"txt");
  table->add(standard);
  // Record and table are closed here so that getTextStyleTable can open the table in the mode its
  // caller asks for.
  standard->close();
  table->close();
}
}  // namespace

// The getter may have to make the table, hence the cast from const.
OvDbObjectId OvDbDatabase::textStyleTableId() const {
  makeTextStyleTable(const_cast<OvDbDatabase*>(this), *mImpl);
  return mImpl->textStyleTable;
}

Vorn::ErrorStatus OvDbDatabase::getTextStyleTable(OvDbTextStyleTable*& table, OvDb::OpenMode mode) const {
  return ovdbOpenObject(table, textStyleTableId(), mode);
}

Vorn::ErrorStatus OvDbDatabase::getSymbolTable(OvDbTextStyleTable*& table, OvDb::OpenMode mode) const {
  return getTextStyleTable(table, mode);
}

// Looks the dictionary up without asking for it to be made; createMaterialDictionary does that.
OvDbObjectId OvDbDatabase::materialDictionaryId() const {
  return standin::host::db::namedDictionary(this, standin::host::db::kMaterialDictionaryKey);
}

Vorn::ErrorStatus OvDbDatabase::createMaterialDictionary(OvDbObjectId& dictionaryId) {
  return standin::host::db::makeNamedDictionary(this, standin::host::db::kMaterialDictionaryKey, dictionaryId);
}

OvDbDataLinkManager* OvDbDatabase::getDataLinkManager() const {
  // Made on the first request and then kept, so later calls return the same manager. The database
  // holds it, and callers must not delete it.
  if (!mImpl->dataLinkManager)
    mImpl->dataLinkManager = std::make_shared<OvDbDataLinkManager>(const_cast<OvDbDatabase*>(this));
  return mImpl->dataLinkManager.get();
}

// Records the new file name in the database and writes no file. The two flags are ignored.
Vorn::ErrorStatus OvDbImpDatabase::updateSaveData(OvDbDatabase* database, const WCHAR* fileName, bool, bool) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  database->impl()->fileName = fileName;
  return Vorn::eOK;
}

void OvDbImpDatabase::toCurrent(OvDbDatabase* database, bool makeCurrent) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // Does nothing when makeCurrent is false or there are no host services.
  if (services != nullptr && makeCurrent) services->setWorkingDatabase(database);
}

namespace {

// Copies the file into the temporary folder under a name of its own
// ("~<process>-<n>-" and the file's name); the copy's path, or "" with the
// copy's error.
std::u16string copyToTemporaryFolder(const WCHAR* fileName, DWORD& error) {
  WCHAR base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // Set beforehand for the return just below, where no copy has been tried. GetTempPathW gives 0
  // on failure and a length above MAX_PATH when the buffer is too small.
  error = ERROR_PATH_NOT_FOUND;
  if (length == 0 || length > MAX_PATH) return u"";
  // Keeps counting across calls, so names differ within the process, and the process id separates
  // processes. For process 1234 the first copy of plan.dwg is ~1234-1-plan.dwg.
  static unsigned counter = 0;
  const std::u16string name = standin::host::refs::fileNameOf(fileName);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string prefix = "~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "-";
    const std::u16string copy = standin::host::refs::joinPath(base, standin::fromUtf8(prefix) + name);
    // TRUE makes CopyFileW fail on an existing file instead of overwriting it; the loop then tries
    // the next number.
    if (CopyFileW(fileName, copy.c_str(), TRUE)) return copy;
    error = GetLastError();
    // Only a name already taken is worth another attempt; other errors would come back under a new
    // name too.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return u"";
  }
  return u"";
}

}  // namespace

// The database reads the copy, not the named file. On success the caller owns the database and the
// copy stays on disk; on failure the pointer is null.
Vorn::ErrorStatus ovdbiOpenDwgInTempFolder(const WCHAR* fileName, OvDbDatabase*& database) {
  database = nullptr;
  if (fileName == nullptr || fileName[0] == u'\0') return Vorn::eInvalidInput;
  if (!standin::host::refs::fileExists(fileName)) return Vorn::eFileNotFound;
  DWORD error = 0;
  const std::u16string copy = copyToTemporaryFolder(fileName, error);
  // A file locked by another program gets its own status, so callers can tell it from other copy
  // failures.
  if (copy.empty()) return error == ERROR_SHARING_VIOLATION ? Vorn::eFileSharingViolation : Vorn::eFileAccessErr;
  auto* read = new OvDbDatabase(false, true);
  const Vorn::ErrorStatus status = read->readDwgFile(copy.c_str(), _SH_DENYNO);
  if (status != Vorn::eOK) {
    // The database goes first, so that a handle it may still have on the copy cannot block the
    // deletion.
    delete read;
    DeleteFileW(copy.c_str());
    return status;
  }
  database = read;
  return Vorn::eOK;
}
