// The host's functions for separate data files: the mode and the recorded
// file of an object, conversions between one data file and separate ones, a
// copy as one data file, opening a sheet set from its separate files, and the
// handle stored in a separate file. The functions that reach a database
// through an object id throw the HRESULT as a `long` when the id gives no
// database or the database no internal interface.
#pragma once

#include "host/ovarray.h"
#include "host/ovstring.h"
#include "sheetkit/database/interfaces.h"

namespace OvSmCompInterface {

using ObjectIdArray = OvArray<IOvSmObjectId*, OvArrayMemCopyReallocator<IOvSmObjectId*>>;
using PathArray = OvArray<OvString, OvArrayObjectCopyReallocator<OvString>>;

bool GetUseSeparateDataFiles(IOvSmObjectId* id);
// Refused (false) unless the database is free (lock status 0) or its data
// file read-only (4).
bool ConvertToSingleDataFile(IOvSmObjectId* id, const OvString& newFileName, bool keepMap);
// The objects and their paths pair up by index; arrays of unequal length are
// refused.
bool ConvertToSeparateDataFiles(IOvSmObjectId* id, const OvString& newFileName, ObjectIdArray& objects,
                                PathArray& dataFiles, bool keepMap);
bool SaveToSingleDataFile(IOvSmObjectId* id, const OvString& fileName);
// Empty for a null id or an object without a recorded file; the data file
// for the sheet set.
OvString GetDataFile(IOvSmObjectId* id);
bool AddOrSetDataFile(IOvSmObjectId* anyObject, IOvSmObjectId* object, const OvString& path);
bool RemoveDataFile(IOvSmObjectId* anyObject, IOvSmObjectId* object);
// Opens the sheet set through the manager; any failure gives false.
bool LoadFromSeparateDataFiles(const OvString& mainFile, const PathArray& dataFiles, IOvSmDatabase** database);
// S_OK with the "ID" of the file's root element; E_FAIL for an empty path or
// a file that cannot be read; 0x80070002 for a path that is no existing file.
long GetHandleFromDataFile(const OvString& dataFile, OvString& handle);

}  // namespace OvSmCompInterface
