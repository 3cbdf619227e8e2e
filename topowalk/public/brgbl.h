// The traversal API's shared enumerations: statuses, validation levels and
// the classifications its queries hand out.
#pragma once

struct OvBr {
  enum ErrorStatus {
    eOk = 0,
    eNotImplemented = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eGeneralFailure = 5,
    eOutOfMemory = 6,
    eNullPath = 16,
    eInvalidIndex = 24,
    eWrongObjectType = 34,
    eNotInRoot = 35,
    eMissingImplementation = 123,
    eUnsuitableTransform = 136,
    eMissingTopology = 137,
    eNegativeValue = 151,
    eMissingGeometry = 153,
    eUserBreak = 180,
    eWrongSubentityType = 230,
    eNoTransaction = 250,
    eBrepChanged = 3008,
    eUnsuitableTopology = 3013,
    eNoKernelEntity = 3020,
    eNullObject = 3021,
  };
  // 0 validates the bound record before every query; any other value skips it.
  enum ValidationLevel { kFullValidation = 0, kNoValidation = 1 };
  enum Relation { kUnknown = 0, kOutside = 1, kInside = 2, kBoundary = 3 };
  enum LoopType { kLoopUnclassified = 0, kLoopExterior = 1, kLoopInterior = 2, kLoopWinding = 3 };
  enum ShellType { kShellUnclassified = 0, kShellExterior = 1, kShellInterior = 2 };
  // The elements a 2D mesh is made of.
  enum Element2dShape { kDefault = 0, kAllPolygons = 1, kAllQuadrilaterals = 2, kAllTriangles = 3 };
};
