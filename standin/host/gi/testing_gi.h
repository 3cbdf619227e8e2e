// Test interface of the graphics-interface stand-in: a recorder that hands
// out world and viewport drawers and keeps every primitive drawn through
// them, with the traits in force and the points in world coordinates.
// Deliverables never include this header.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/cmcolor.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "host/gimapper.h"
#include "host/gitraits.h"

class OvGiDrawable;

namespace standin::host::test {

enum class GiPrimitiveKind {
  kCircle,
  kCircleThroughPoints,
  kCircularArc,
  kCircularArcThroughPoints,
  kEllipticArc,
  kPolyline,
  kPolygon,
  kPolypoint,
  kMesh,
  kShell,
  kText,
  kXline,
  kRay,
};

struct GiTraits {
  uint16_t colorIndex = 7;
  OvCmEntityColor trueColor;
  OvDbObjectId layerId;
  OvDbObjectId lineTypeId;
  OvDbObjectId materialId;
  int64_t selectionMarker = 0;
  OvGiFillType fillType = kOvGiFillNever;
  OvDb::LineWeight lineWeight = OvDb::kLnWtByLayer;
  double lineTypeScale = 1.0;
  double thickness = 0.0;
  OvCmTransparency transparency;
  std::optional<OvGiMapper> mapper;
  uint32_t drawFlags = 0;
  bool selectionGeom = false;
  int highlightSize = 0;  // highlight property 0
};

struct GiPrimitive {
  GiPrimitiveKind kind;
  GiTraits traits;
  // World coordinates: the vertices, the points an arc or circle was given
  // through, or a circle's and arc's centre.
  std::vector<OvGePoint3d> points;
  OvGeMatrix3d modelTransform;
  // Circles, arcs, ellipses (world coordinates).
  double radius = 0.0;
  OvGeVector3d normal;
  OvGeVector3d startVector;  // arcs; the major axis of ellipses
  double sweepAngle = 0.0;
  double radiusRatio = 1.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  OvGiArcType arcType = kOvGiArcSimple;
  // Polylines: the base sub-entity marker given.
  int64_t baseSubEntMarker = -1;
  // Meshes and shells, with the per-edge, per-face and per-vertex data given.
  uint32_t rows = 0;
  uint32_t columns = 0;
  std::vector<int32_t> faceList;
  std::vector<int64_t> edgeMarkers;
  std::vector<uint8_t> edgeVisibility;
  std::vector<OvCmEntityColor> edgeColors;
  std::vector<OvCmEntityColor> faceColors;
  std::vector<int64_t> faceMarkers;
  std::vector<OvGeVector3d> vertexNormals;
  std::vector<OvCmEntityColor> vertexColors;
  // Text.
  std::u16string text;
  double height = 0.0;
};

class GiRecorder {
 public:
  GiRecorder();
  ~GiRecorder();
  GiRecorder(const GiRecorder&) = delete;
  GiRecorder& operator=(const GiRecorder&) = delete;

  OvGiWorldDraw* worldDraw();
  OvGiViewportDraw* viewportDraw();
  // As the graphics system draws: setAttributes, worldDraw, and viewportDraw
  // when worldDraw answers false.
  void draw(OvGiDrawable* drawable);

  const std::vector<GiPrimitive>& primitives() const;
  void clear();

  void setRegenType(OvGiRegenType type);
  void setDragging(bool dragging);
  // The deviation every query answers (default 0.01).
  void setDeviation(double deviation);
  void setNumberOfIsolines(uint32_t count);
  void setDatabase(OvDbDatabase* database);
  // regenAbort() answers true once count primitives were drawn (-1: never).
  void abortAfter(int count);
  // regenAbort() answers true from its n-th query on (counting from 1, from
  // this call; 0 or less: never), and the number of queries so far.
  void abortFromQuery(int n);
  int abortQueries() const;
  // The deviation queries of one type answer (over setDeviation's value).
  void setDeviation(OvGiDeviationType type, double deviation);
  void setViewport(const OvGePoint3d& cameraLocation, const OvGePoint3d& cameraTarget, const OvGeVector3d& upVector,
                   bool perspective = false, uint32_t viewportId = 1);
  // The traits the next primitive takes.
  const GiTraits& currentTraits() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
};

}  // namespace standin::host::test
