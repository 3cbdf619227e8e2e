// The steps of the package writer that its sources share.
#pragma once

#include <string>

#include "bundler/package/packagewriter.h"

struct ITransmittalFile;

namespace bundler {

class CTransmittalOperation;

// The package run's scope of the target folders' writability: what is
// learned about a folder holds until the run ends.
class WritableFoldersScope {
 public:
  explicit WritableFoldersScope(CTransmittalOperation& operation);
  ~WritableFoldersScope();
  WritableFoldersScope(const WritableFoldersScope&) = delete;
  WritableFoldersScope& operator=(const WritableFoldersScope&) = delete;

 private:
  CTransmittalOperation& mOperation;
};

// Whether the source exists (a find-first-file on it succeeds).
bool sourceExists(const std::u16string& source);
// The target can be written: a target the pre-flight agreed to overwrite
// loses its read-only attribute first; then the write test (an existing
// target opened for writing, for a new one whether its folder takes new
// files) and, for an existing target, clearing its read-only attribute.
// False appends the target to notCopiedPaths.
bool prepareTarget(CTransmittalOperation& operation, const std::u16string& target);
// Copies the source over the target: 0 (also when both name one file or the
// failure leaves no error); else the target goes to notCopiedPaths and the
// status is 15 for a sharing violation, 17 for any other error. A copied
// target loses its read-only attribute.
int copyToTarget(CTransmittalOperation& operation, const std::u16string& source, const std::u16string& target);
// Writes a drawing file (reported kind 0 or 1) to its target.
int transmitDrawing(CTransmittalOperation& operation, ITransmittalFile* file, const std::u16string& source,
                    const std::u16string& target);

}  // namespace bundler
