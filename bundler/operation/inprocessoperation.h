// The in-process transmittal operation as the dependency class API uses it:
// its collect mode presents one record of a set to the add-file handlers and
// hands back the files they added. The operation itself comes from the
// transmittal objects (a CTransmittalOperation in collect mode).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundler/dwgdepends.h"

namespace bundler {

// A file an add-file handler added in collect mode: its path and its kind
// (14 through AddFile, 0 through AddDrawing).
struct CollectedFile {
  std::u16string path;
  int kind = 0;
};

// How the collect mode presents a record to the handlers.
struct PresentedFile {
  std::u16string name;
  int kind = -1;  // fileTypeToTransmittalKind of the record's FileType
  bool found = false;
  const OvDbDatabase* database = nullptr;
};

class InProcessOperation {
 public:
  virtual ~InProcessOperation() = default;
  // Runs the add-file handlers for the file; appends what they added.
  virtual bool collectExtraFiles(const PresentedFile& file, std::vector<CollectedFile>& added) = 0;
};

// Creates the in-process transmittal operation; null when none can be made.
std::unique_ptr<InProcessOperation> createInProcessOperation();
// A new CTransmittalOperation behind the collect-mode interface (what
// createInProcessOperation gives unless a test replaced it).
std::unique_ptr<InProcessOperation> createTransmittalOperationBridge();

// The transmittal kind under which a record of that FileType is presented:
// 0 to 3 stay; 4 -> 11, 5 -> 12, 6 -> 13, 7 -> 20, 8 -> 21, 9 -> 27,
// 10 -> 22, 11 -> 23, 12 -> 25, 13 -> 26, 14 -> 24, 15 -> 14; else -1.
int fileTypeToTransmittalKind(int fileType);
// The FileType of a file a handler added: 0 to 15 stay, anything else -1.
int fileKindFromHandler(int kind);

namespace testing {
// Replaces the creation of the in-process operation (null restores it).
void setOperationFactory(std::function<std::unique_ptr<InProcessOperation>()> factory);
}  // namespace testing

}  // namespace bundler
