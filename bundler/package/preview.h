// The thumbnail of a drawing about to be saved in an older release, taken
// from the preview of its own file.
#pragma once

class OvDbDatabase;

namespace bundler {

// Reads the preview of the database's file (getFilename) and sets it as the
// database's thumbnail. 0 done; 393 when the file has no preview; the read
// status otherwise; eNullObjectPointer (15) for null.
int refreshPreview(OvDbDatabase* database);

}  // namespace bundler
