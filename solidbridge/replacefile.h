// A file written through a temporary file in the same folder, which takes
// the target's place only once everything was written: a failed write
// leaves the old file as it was, and the temporary file does not stay.
#pragma once

#include <cstdio>
#include <string>

#include "win/types.h"

class ReplacingFile {
 public:
  ReplacingFile() = default;
  // Closes and deletes a temporary file that was not put in place.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes a new temporary file beside target and opens it for writing ("w"
  // or "wb"); false when it cannot be made or opened.
  bool open(const WCHAR* target, bool text);
  FILE* stream() const { return mStream; }
  // Closes the stream; false when the close failed to write everything.
  bool close();
  // Closes the stream and puts the file in place of the target; false when
  // either fails (the temporary file is then deleted by the destructor).
  bool commit();

 private:
  std::u16string mTarget;
  std::u16string mTemporary;  // empty once put in place
  FILE* mStream = nullptr;
  bool mWriteFailed = false;  // a close that did not write everything
};
