// The package step of a transmittal operation: the pre-flight over existing
// targets, the target path of each file, the outcome lists each written file
// lands in, and the file lists handed out as arrays. createPackage itself is
// the operation's slot (package.cpp).
#pragma once

#include <string>
#include <vector>

#include "bundler/transmittal.h"
#include "com/atlbase.h"
#include "com/safearray.h"

namespace bundler {

class CTransmittalOperation;

// A setting of the settings object through its getter (0 or "" when it
// cannot be read).
inline LONG longSetting(ITransmittalInfo* info, HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*get)(LONG*)) {
  LONG value = 0;
  if (info != nullptr && FAILED((info->*get)(&value))) value = 0;
  return value;
}
std::u16string textSetting(ITransmittalInfo* info, HRESULT (STDMETHODCALLTYPE ITransmittalInfo::*get)(BSTR*));

// Calls visit(file) for every file of the graph (missing and excluded ones
// too) in graph order until it answers false.
template <class Visit>
void forEachFile(ITransmittalFilesGraph* graph, Visit visit) {
  LONG count = 0;
  if (graph == nullptr || FAILED(graph->GetFileCount(1, 1, &count))) return;
  for (LONG index = 0; index < count; ++index) {
    CComPtr<ITransmittalFile> file;
    if (FAILED(graph->GetFile(index, &file)) || !file) continue;
    if (!visit(file.p)) return;
  }
}
// Whether the file exists on disk and is part of the package.
bool foundAndIncluded(ITransmittalFile* file);

// Where a file goes: the source path when root is empty; else root, the
// file's package folder (GetTargetPath) appended and its file name combined,
// canonical. Empty when the path does not fit 260 characters.
std::u16string packageTargetPath(ITransmittalFile* file, const std::u16string& root);
// Whether a canonical target lies inside the root (without case); true for
// an empty root (in place).
bool targetInsideRoot(const std::u16string& root, const std::u16string& target);

// The pre-flight: the caller's confirmation of the package and of each
// existing target (PackageCallback). False cancels the package.
bool testDestinationWritable(CTransmittalOperation& operation);

// Appends the file to the outcome list of its package status.
void classifyOutcome(CTransmittalOperation& operation, ITransmittalFile* file, int status);

// One-dimensional VT_UNKNOWN array, lower bound 0, one element per file,
// each referenced once more when addRef is set (without it the caller
// clears the elements before destroying the array). Null when the array
// cannot be made or filled; nothing is handed out half-made.
SAFEARRAY* fileListToSafeArray(const std::vector<ITransmittalFile*>& files, bool addRef);

// The confirmation step: every file of the graph in graph order, those with
// the EMR mark appended to the operation's emrDrawings and to the first
// array, those the check component flagged to the second.
void collectConfirmationFiles(CTransmittalOperation& operation, SAFEARRAY** emrDrawings,
                              SAFEARRAY** flaggedDrawings);

}  // namespace bundler
