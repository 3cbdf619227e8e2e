// The drawing database's shared enumerations and small types (namespace OvDb).
#pragma once

#include <cstdint>

// The host's integer boolean: filers keep its full value (a DXF group written
// with writeBoolean carries the integer given).
typedef int32_t OvBoolean;

namespace OvDb {

enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };

// Drawing-format versions. Any value fits; the named ones are the formats the
// host reads and writes.
enum OvDbDwgVersion : int {
  kDwgVersion21 = 21,
  kDwgVersion23 = 23,
  kDwgVersion25 = 25,
  kDwgVersion27 = 27,
  kDwgVersion29 = 29,
  kDwgVersion31 = 31,
  kDwgVersionCurrent = kDwgVersion31,
  kDwgVersionNewest = kDwgVersion31,
};

enum MaintenanceReleaseVersion : int {
  kMRelease0 = 0,
  kMReleaseCurrent = 57,
  kMReleaseNewest = 57,
};

// How a reference stores a path (data links' repathSourceFiles).
enum PathOption { kNoPath = 1, kRelativePath = 2, kAbsolutePath = 3, kAsIsPath = 4 };

enum FilerType {
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kBagFiler = 3,
  kIdXlateFiler = 4,
  kPageFiler = 5,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9,
};

// DXF group codes. Any code fits; the named ones are those the stand-in's own
// classes use by name.
enum DxfCode : int {
  kDxfInvalid = -9999,
  kDxfStart = 0,
  kDxfText = 1,
  kDxfHandle = 5,
  kDxfLayerName = 8,
  kDxfXCoord = 10,
  kDxfReal = 40,
  kDxfColor = 62,
  kDxfInt16 = 70,
  kDxfInt32 = 90,
  kDxfSubclass = 100,
  kDxfNormalX = 210,
  kDxfSoftPointerId = 330,
  kDxfHardPointerId = 340,
  kDxfSoftOwnershipId = 350,
  kDxfHardOwnershipId = 360,
  kDxfColorRGB = 420,
  kDxfColorName = 430,
  kDxfComment = 999,
};

// Precision argument of the DXF filer's double writes: the filer's own.
constexpr int kDfltPrec = -1;

enum SubentType { kNullSubentType = 0, kFaceSubentType = 1, kEdgeSubentType = 2, kVertexSubentType = 3 };

// Which operands of an intersection are extended.
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };

enum OsnapMode {
  kOsModeEnd = 1,
  kOsModeMid = 2,
  kOsModeCen = 3,
  kOsModeNode = 4,
  kOsModeQuad = 5,
  kOsModeIns = 7,
  kOsModePerp = 8,
  kOsModeTan = 9,
  kOsModeNear = 10,
};

enum SaveType { kR12Save = 0, kR13Save = 1 };

enum BoolOperType { kBoolUnite = 0, kBoolIntersect = 1, kBoolSubtract = 2 };

enum MeasurementValue { kEnglish = 0, kMetric = 1 };

// Line weights in hundredths of a millimetre, and the three special values.
enum LineWeight : int {
  kLnWt000 = 0,
  kLnWt025 = 25,
  kLnWt050 = 50,
  kLnWt100 = 100,
  kLnWt200 = 200,
  kLnWtByLayer = -1,
  kLnWtByBlock = -2,
  kLnWtByLwDefault = -3,
};

}  // namespace OvDb
