// The form of a file reference's path relative to the folder of its sheet-set
// data file, and that form joined back to the data file's current folder.
#pragma once

#include "sheetkit/references/interfaces.h"
#include "sheetkit/strings/omstring.h"

namespace ovsm {

// The database of a persisted object: S_FALSE and null when the object has
// none (it was never placed below an owner); failures pass.
HRESULT referenceDatabase(IOvSmPersist* reference, IOvSmDatabase** database);
// The data file's name of the database; a failure is raised.
OmString databaseFileName(IOvSmDatabase* database);
// A path normalised (makePath), made absolute and in its long form; empty
// when the path is.
OmString absoluteLongPath(const WCHAR* path);

}  // namespace ovsm

// The path related to the folder of the reference's data file, compared in
// network forms where they exist: S_OK with the relative form, S_FALSE and
// null when there is none (no database or data file, another drive or share).
HRESULT computeRelativeFileName(IOvSmPersist* reference, BSTR path, BSTR* relative);
// The reference's stored relative form joined to the folder of its data file
// and made absolute; empty when it has none, there is no data file or the
// form climbs above its root.
OmString joinRelativeFileName(IOvSmPersist* reference);
// The same for a given relative form and folder of a data file.
OmString joinRelativeToFolder(const OmString& folder, const OmString& relative);
