// OvGiMapper: how a material's textures are placed on geometry: the
// projection, the automatic transform, the transform matrix and the tiling
// along u and v. A value type; equal when every part is equal.
#pragma once

#include "host/gematrix3d.h"

class OvGiMapper {
 public:
  enum Projection { kInheritProjection = 0, kPlanar = 1, kBox = 2, kCylinder = 3, kSphere = 4 };
  enum Tiling { kInheritTiling = 0, kTile = 1, kCrop = 2, kClamp = 3, kMirror = 4 };
  enum AutoTransform { kInheritAutoTransform = 0x0, kNone = 0x1, kObject = 0x2, kModel = 0x4 };

  // The host's identity mapper: what a default mapper has (planar
  // projection, tiling along u and v, no automatic transform, the identity
  // matrix).
  static const OvGiMapper kIdentity;

  constexpr OvGiMapper() = default;

  Projection projection() const { return mProjection; }
  void setProjection(Projection projection) { mProjection = projection; }
  AutoTransform autoTransform() const { return mAutoTransform; }
  void setAutoTransform(AutoTransform autoTransform) { mAutoTransform = autoTransform; }
  const OvGeMatrix3d& transform() const { return mTransform; }
  void setTransform(const OvGeMatrix3d& transform) { mTransform = transform; }
  Tiling uTiling() const { return mUTiling; }
  void setUTiling(Tiling tiling) { mUTiling = tiling; }
  Tiling vTiling() const { return mVTiling; }
  void setVTiling(Tiling tiling) { mVTiling = tiling; }

  // The matrices are compared entry by entry, without tolerance.
  bool operator==(const OvGiMapper& other) const;
  bool operator!=(const OvGiMapper& other) const { return !(*this == other); }

 private:
  Projection mProjection = kPlanar;
  Tiling mUTiling = kTile;
  Tiling mVTiling = kTile;
  AutoTransform mAutoTransform = kNone;
  OvGeMatrix3d mTransform;
};
