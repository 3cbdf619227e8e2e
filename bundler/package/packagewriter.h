// The per-file package writer: writes one file of a package to its target
// and answers the file's package status. A file that is not a drawing is
// copied; a drawing is opened, handed to the handlers, rewritten and saved
// in the chosen release, or copied unchanged.
#pragma once

#include <string>

struct ITransmittalFile;

namespace bundler {

class CTransmittalOperation;

// The package status of one file (createPackage files it into the outcome
// lists and maps it to an HRESULT with statusToHresult).
enum TransmittalStatus : int {
  kStatusDone = 0,
  kStatusNotOpened = 1,         // no record in the operation, or not opened
  kStatusSave2000Failed = 2,
  kStatusSaveR14Failed = 3,
  kStatusNoDriveFolder = 6,
  kStatusNoFreeSpace = 7,
  kStatusFolderNotCreated = 8,
  kStatusBadDestination = 9,    // also: the sheet-set copy cannot name its file
  kStatusFreeSpaceUnknown = 10,
  kStatusTestFileFailed = 11,
  kStatusSave2004Failed = 12,
  kStatusSave2007Failed = 13,
  kStatusFlaggedRefused = 14,
  kStatusInUse = 15,            // sharing violation
  kStatusNotWritable = 17,      // target not writable or copy failed
  kStatusSourceMissing = 18,
  kStatusSave2010Failed = 19,
  kStatusSaveRejected = 20,     // the host refused the save (20087)
  kStatusSave2013Failed = 21,
};

// Writes the file to target (a full path) for the operation's package.
// A null file, a file without a name or an empty target: kStatusNotOpened.
int transmitOneFile(CTransmittalOperation& operation, ITransmittalFile* file, const std::u16string& target);

}  // namespace bundler
