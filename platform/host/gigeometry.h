// The graphics interface's geometry: the primitives a drawable draws through
// OvGiWorldDraw::geometry() or OvGiViewportDraw::geometry(). Every primitive
// returns true when the regeneration was aborted (the drawable should stop).
// Points are in model coordinates: the current model transform (pushed with
// pushModelTransform) takes them to world coordinates.
#pragma once

#include <cstdint>

#include "host/ovdbresbuf.h"

class OvCmEntityColor;
class OvDbObjectId;
class OvGeMatrix3d;
class OvGePoint3d;
class OvGeVector3d;
class OvGiDrawable;

enum OvGiArcType { kOvGiArcSimple = 0, kOvGiArcSector = 1, kOvGiArcChord = 2 };

enum OvGiOrientationType { kOvGiCounterClockwise = -1, kOvGiNoOrientation = 0, kOvGiClockwise = 1 };

// Per-edge attributes of a mesh or shell, in the primitive's edge order. The
// data objects point at the caller's arrays and do not own them.
class OvGiEdgeData {
 public:
  void setColors(const short* colors) { mColors = colors; }
  void setTrueColors(const OvCmEntityColor* colors) { mTrueColors = colors; }
  void setSelectionMarkers(const int64_t* markers) { mMarkers = markers; }
  void setVisibility(const uint8_t* visibility) { mVisibility = visibility; }
  const short* colors() const { return mColors; }
  const OvCmEntityColor* trueColors() const { return mTrueColors; }
  const int64_t* selectionMarkers() const { return mMarkers; }
  const uint8_t* visibility() const { return mVisibility; }

 private:
  const short* mColors = nullptr;
  const OvCmEntityColor* mTrueColors = nullptr;
  const int64_t* mMarkers = nullptr;
  const uint8_t* mVisibility = nullptr;
};

// Per-face attributes of a mesh or shell, in face order.
class OvGiFaceData {
 public:
  void setColors(const short* colors) { mColors = colors; }
  void setTrueColors(const OvCmEntityColor* colors) { mTrueColors = colors; }
  void setNormals(const OvGeVector3d* normals) { mNormals = normals; }
  void setSelectionMarkers(const int64_t* markers) { mMarkers = markers; }
  void setVisibility(const uint8_t* visibility) { mVisibility = visibility; }
  void setMaterials(const OvDbObjectId* materials) { mMaterials = materials; }
  const short* colors() const { return mColors; }
  const OvCmEntityColor* trueColors() const { return mTrueColors; }
  const OvGeVector3d* normals() const { return mNormals; }
  const OvDbObjectId* materials() const { return mMaterials; }
  const int64_t* selectionMarkers() const { return mMarkers; }
  const uint8_t* visibility() const { return mVisibility; }

 private:
  const short* mColors = nullptr;
  const OvCmEntityColor* mTrueColors = nullptr;
  const OvGeVector3d* mNormals = nullptr;
  const int64_t* mMarkers = nullptr;
  const uint8_t* mVisibility = nullptr;
  const OvDbObjectId* mMaterials = nullptr;
};

// Per-vertex attributes of a mesh or shell, in vertex order.
class OvGiVertexData {
 public:
  void setNormals(const OvGeVector3d* normals) { mNormals = normals; }
  void setOrientationFlag(OvGiOrientationType flag) { mOrientation = flag; }
  void setTrueColors(const OvCmEntityColor* colors) { mTrueColors = colors; }
  const OvGeVector3d* normals() const { return mNormals; }
  OvGiOrientationType orientationFlag() const { return mOrientation; }
  const OvCmEntityColor* trueColors() const { return mTrueColors; }

 private:
  const OvGeVector3d* mNormals = nullptr;
  OvGiOrientationType mOrientation = kOvGiNoOrientation;
  const OvCmEntityColor* mTrueColors = nullptr;
};

class OvGiGeometry {
 public:
  virtual ~OvGiGeometry();

  virtual bool circle(const OvGePoint3d& center, double radius, const OvGeVector3d& normal) const = 0;
  // The circle through three points.
  virtual bool circle(const OvGePoint3d& first, const OvGePoint3d& second, const OvGePoint3d& third) const = 0;
  // sweepAngle counter-clockwise about normal from startVector.
  virtual bool circularArc(const OvGePoint3d& center, double radius, const OvGeVector3d& normal,
                           const OvGeVector3d& startVector, double sweepAngle,
                           OvGiArcType arcType = kOvGiArcSimple) const = 0;
  // The arc from start through point to end.
  virtual bool circularArc(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end,
                           OvGiArcType arcType = kOvGiArcSimple) const = 0;
  // The ellipse arc with that centre, normal and major axis (its length is
  // the major radius), radiusRatio = minor / major, angles from the major axis.
  virtual bool ellipticArc(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                           double radiusRatio, double startAngle, double endAngle,
                           OvGiArcType arcType = kOvGiArcSimple) const = 0;
  // baseSubEntMarker -1: the current selection marker for every segment;
  // otherwise segment i gets baseSubEntMarker + i.
  virtual bool polyline(uint32_t count, const OvGePoint3d* points, const OvGeVector3d* normal = nullptr,
                        int64_t baseSubEntMarker = -1) const = 0;
  virtual bool polygon(uint32_t count, const OvGePoint3d* points) const = 0;
  virtual bool polypoint(uint32_t count, const OvGePoint3d* points, const OvGeVector3d* normals = nullptr,
                         const int64_t* markers = nullptr) const = 0;
  // rows x columns vertices, row by row.
  virtual bool mesh(uint32_t rows, uint32_t columns, const OvGePoint3d* vertices,
                    const OvGiEdgeData* edgeData = nullptr, const OvGiFaceData* faceData = nullptr,
                    const OvGiVertexData* vertexData = nullptr, bool autoGenerateNormals = true) const = 0;
  // faceList: for each face its vertex count n then n vertex indices (a
  // negative count makes a hole in the face before it).
  virtual bool shell(uint32_t vertexCount, const OvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
                     const OvGiEdgeData* edgeData = nullptr, const OvGiFaceData* faceData = nullptr,
                     const OvGiVertexData* vertexData = nullptr, const ovresbuf* properties = nullptr,
                     bool autoGenerateNormals = true) const = 0;
  virtual bool text(const OvGePoint3d& position, const OvGeVector3d& normal, const OvGeVector3d& direction,
                    double height, double width, double oblique, const WCHAR* message) const = 0;
  virtual bool xline(const OvGePoint3d& first, const OvGePoint3d& second) const = 0;
  virtual bool ray(const OvGePoint3d& base, const OvGePoint3d& through) const = 0;
  // Draws another drawable in place (its worldDraw through the same drawer).
  virtual bool draw(OvGiDrawable* drawable) const = 0;

  // The model transform stack. The normal form pushes the arbitrary-axis
  // frame of that normal (planeToWorld).
  virtual bool pushModelTransform(const OvGeVector3d& normal) = 0;
  virtual bool pushModelTransform(const OvGeMatrix3d& transform) = 0;
  // False when the stack is empty.
  virtual bool popModelTransform() = 0;
  virtual OvGeMatrix3d getModelToWorldTransform() const = 0;
  virtual OvGeMatrix3d getWorldToModelTransform() const = 0;
};

class OvGiWorldGeometry : public OvGiGeometry {
 public:
  ~OvGiWorldGeometry() override;
  // The extents the drawable claims (two corner points).
  virtual void setExtents(OvGePoint3d* newExtents) const = 0;
};

class OvGiViewportGeometry : public OvGiGeometry {
 public:
  ~OvGiViewportGeometry() override;
};
