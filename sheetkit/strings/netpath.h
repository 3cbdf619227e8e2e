// Network forms of paths: local and mapped-drive paths to UNC and back, the
// shares of this computer, a canonical form for comparing and watching files,
// and whether two paths name one file.
#pragma once

#include "sheetkit/strings/omstring.h"
#include "win/types.h"

// Results of the conversions; the output is empty unless the result is 0.
enum PathConversionStatus : int {
  kPathConverted = 0,
  kPathInvalid = 1,      // empty, invalid or of the wrong shape
  kPathNoDriveRoot = 2,  // unknown drive type or no root folder
  kPathNotShared = 3,    // no share of this computer holds the path
  kPathNetworkUnavailable = 5,
  kPathLookupFailed = 6,     // the network lookup failed, or nothing matches
  kPathNoShareFunction = 7,  // the share-information function is missing
  kPathShareAccessDenied = 8,
};

OmString computerName();
// A letter and ":" first.
bool isDrivePath(const OmString& path);
// The path's first two code units name a network drive.
bool isNetworkDrive(const OmString& path);
// On a local drive, or a UNC path on this computer.
bool isLocalPath(const OmString& path);

// The universal name of a path on a network drive.
PathConversionStatus universalName(const OmString& path, OmString& out);
// The local folder of a share of this computer ("\\PC\Data" to "D:\Data"),
// from the network library's share information.
PathConversionStatus shareLocalPath(const OmString& share, OmString& out);

// This computer's disk shares that have a local folder.
class LocalDriveShareIterator {
 public:
  LocalDriveShareIterator();
  virtual ~LocalDriveShareIterator();
  LocalDriveShareIterator(const LocalDriveShareIterator&) = delete;
  LocalDriveShareIterator& operator=(const LocalDriveShareIterator&) = delete;

  // The next share's UNC name and local folder, both without trailing
  // backslashes; false at the end or on an enumeration error.
  bool next(OmString& share, OmString& localFolder);

 private:
  WCHAR* mRoot = nullptr;  // "\\" + this computer's name
  HANDLE mEnum = nullptr;
  alignas(8) BYTE mBuffer[2096];
};

// A local or mapped-drive path in UNC form (a UNC path stays as it is).
PathConversionStatus toUncPath(const OmString& path, OmString& out);
// A UNC path in the form of this computer's local folder or of a network
// drive (the last drive letter first); a drive path stays as it is.
PathConversionStatus uncToLocalPath(const OmString& path, OmString& out);
// Expanded, absolute, long and converted to the local form (local paths) or
// the UNC form (others); the absolute path when the conversion fails.
OmString canonicalPath(const OmString& path);
// Whether two paths name one file: the same text, the same file identity
// when both can be opened (UNC paths only when their computer answers), else
// the same canonical form. Null or empty paths never do.
bool pathsReferToSameFile(const WCHAR* a, const WCHAR* b);
// Whether the system offers the extended stream-on-file function.
bool canUseStreamOnFileEx();
// The full path of a library in the system folder (empty when the folder is
// not known): libraries are loaded by it, never found through a search.
OmString systemLibraryPath(const WCHAR* name);
