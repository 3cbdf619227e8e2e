// The drawers a drawable receives: OvGiWorldDraw for view-independent
// graphics, OvGiViewportDraw for graphics that depend on one viewport. Both
// give the primitives (geometry()), the traits for the primitives that follow
// (subEntityTraits()) and what the regeneration is for.
#pragma once

#include <cstdint>

#include "host/dbid.h"

class OvDbDatabase;
class OvGeMatrix3d;
class OvGePoint3d;
class OvGeVector3d;
class OvGiGeometry;
class OvGiSubEntityTraits;
class OvGiViewportGeometry;
class OvGiWorldGeometry;

// What the regeneration is for. Any value fits; the named ones are the host's.
enum OvGiRegenType : int {
  eOvGiRegenTypeInvalid = 0,
  kOvGiStandardDisplay = 2,
  kOvGiHideOrShadeCommand = 3,
  kOvGiRenderCommand = 4,
  kOvGiShadedDisplay = 4,
  kOvGiForExplode = 5,
  kOvGiSaveWorldDrawForProxy = 6,
};

enum OvGiDeviationType {
  kOvGiMaxDevForCircle = 0,
  kOvGiMaxDevForCurve = 1,
  kOvGiMaxDevForBoundary = 2,
  kOvGiMaxDevForIsoline = 3,
  kOvGiMaxDevForFacet = 4,
};

// What the drawing is part of.
class OvGiContext {
 public:
  virtual ~OvGiContext();
  virtual OvDbDatabase* database() const = 0;
  virtual bool isPlotGeneration() const = 0;
};

class OvGiCommonDraw {
 public:
  virtual ~OvGiCommonDraw();

  virtual OvGiRegenType regenType() const = 0;
  // True once the regeneration was interrupted; a drawable stops drawing.
  virtual bool regenAbort() const = 0;
  virtual OvGiSubEntityTraits& subEntityTraits() const = 0;
  virtual OvGiGeometry* rawGeometry() const = 0;
  virtual bool isDragging() const = 0;
  virtual OvGiContext* context() = 0;
  virtual uint32_t numberOfIsolines() const = 0;
  // The largest distance, in model units at that point, that a tessellation
  // of the given kind may stray from the true curve or surface.
  virtual double deviation(OvGiDeviationType type, const OvGePoint3d& point) const = 0;
};

class OvGiWorldDraw : public OvGiCommonDraw {
 public:
  ~OvGiWorldDraw() override;
  virtual OvGiWorldGeometry& geometry() const = 0;
};

// The viewport being drawn: its camera and transforms.
class OvGiViewport {
 public:
  virtual ~OvGiViewport();
  virtual OvGeMatrix3d getModelToEyeTransform() const = 0;
  virtual OvGeMatrix3d getEyeToModelTransform() const = 0;
  virtual OvGePoint3d getCameraLocation() const = 0;
  virtual OvGePoint3d getCameraTarget() const = 0;
  virtual OvGeVector3d getCameraUpVector() const = 0;
  virtual bool isPerspective() const = 0;
  virtual uint32_t viewportId() const = 0;
};

class OvGiViewportDraw : public OvGiCommonDraw {
 public:
  ~OvGiViewportDraw() override;
  virtual OvGiViewportGeometry& geometry() const = 0;
  virtual OvGiViewport& viewport() const = 0;
  virtual int32_t sequenceNumber() const = 0;
  virtual bool isValidId(uint32_t viewportId) const = 0;
  virtual OvDbObjectId viewportObjectId() const = 0;
};
