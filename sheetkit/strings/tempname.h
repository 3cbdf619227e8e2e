// TempFileName: the owned name of a temporary file, which is deleted when the
// object ends.
#pragma once

#include "sheetkit/strings/pathutil.h"
#include "win/types.h"

class TempFileName {
 public:
  TempFileName() = default;
  // Deletes an owned file with a valid name.
  virtual ~TempFileName();
  TempFileName(const TempFileName&) = delete;
  TempFileName& operator=(const TempFileName&) = delete;

  // Owned, not empty and of a valid syntax.
  virtual bool isValid() const;
  // Takes over a path (the file named before is forgotten, not deleted);
  // false, owning nothing, when the path is not valid.
  virtual bool assign(const WCHAR* path);
  // Forgets the name and leaves the file alone.
  virtual void release();
  // Deletes the file, read-only or not; true when it is gone. The name stays.
  virtual bool remove();
  // A name made by GetTempFileNameW in the folder (null or empty: the
  // temporary folder, else "."): unique 0 creates the file with a number
  // the system chooses, any other number only forms the name.
  virtual bool create(const WCHAR* folder, const WCHAR* prefix, unsigned unique);

  const WCHAR* name() const { return mName; }

 private:
  WCHAR mName[kPathBufferSize] = {};
  bool mOwned = false;
};
