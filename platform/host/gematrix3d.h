// OvGeMatrix3d: a 4x4 matrix acting on 3D points as p' = M * (x, y, z, 1); the
// translation is the last column. entry[row][column], row-major (128 bytes).
//
// Singularity: an affine matrix (last row 0 0 0 1) is singular when the
// determinant of its 3x3 linear part is at most equalVector() times the
// product of its column lengths; any other matrix by the same test on all
// four columns. invert() leaves a singular matrix unchanged; inverse(result,
// tol) says whether it could invert.
//
// Plane frames: planeToWorld(normal) has the columns (xAxis, yAxis, normal)
// with xAxis = normal.perpVector() (the arbitrary-axis rule) and yAxis =
// normal x xAxis; worldToPlane is its inverse.
#pragma once

#include "host/gepoint3d.h"
#include "host/getol.h"
#include "host/gevector3d.h"

class OvGeMatrix2d;
class OvGePlane;

class OvGeMatrix3d {
 public:
  static const OvGeMatrix3d kIdentity;

  constexpr OvGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}  // the identity

  OvGeMatrix3d& setToIdentity();
  // this = left * this, this = this * right, this = a * b.
  OvGeMatrix3d& preMultBy(const OvGeMatrix3d& left);
  OvGeMatrix3d& postMultBy(const OvGeMatrix3d& right);
  OvGeMatrix3d& setToProduct(const OvGeMatrix3d& a, const OvGeMatrix3d& b);
  OvGeMatrix3d operator*(const OvGeMatrix3d& m) const;
  OvGeMatrix3d& operator*=(const OvGeMatrix3d& m) { return postMultBy(m); }

  OvGeMatrix3d& invert();
  OvGeMatrix3d inverse() const;
  OvGeMatrix3d inverse(const OvGeTol& tol) const;
  bool inverse(OvGeMatrix3d& result, double tol) const;
  bool isSingular(const OvGeTol& tol = OvGeContext::gTol) const;
  OvGeMatrix3d& transposeIt();
  OvGeMatrix3d transpose() const;

  // Every entry within equalVector().
  bool isEqualTo(const OvGeMatrix3d& m, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeMatrix3d& m) const { return isEqualTo(m); }
  bool operator!=(const OvGeMatrix3d& m) const { return !isEqualTo(m); }

  // Affine, with mutually perpendicular non-zero columns of one common length.
  bool isUniScaledOrtho(const OvGeTol& tol = OvGeContext::gTol) const;
  // Affine, with mutually perpendicular non-zero columns.
  bool isScaledOrtho(const OvGeTol& tol = OvGeContext::gTol) const;
  // Determinant of the whole matrix (of the linear part for affine matrices).
  double det() const;
  // The largest column length of the linear part.
  double scale() const;
  // The largest absolute row sum (infinity norm) of the whole matrix.
  double norm() const;

  OvGeMatrix3d& setTranslation(const OvGeVector3d& v);
  OvGeVector3d translation() const;
  OvGeMatrix3d& setCoordSystem(const OvGePoint3d& origin, const OvGeVector3d& xAxis, const OvGeVector3d& yAxis,
                               const OvGeVector3d& zAxis);
  void getCoordSystem(OvGePoint3d& origin, OvGeVector3d& xAxis, OvGeVector3d& yAxis, OvGeVector3d& zAxis) const;

  OvGeMatrix3d& setToTranslation(const OvGeVector3d& v);
  // Right-handed rotation about the axis through center; a zero axis gives
  // the identity.
  OvGeMatrix3d& setToRotation(double angle, const OvGeVector3d& axis, const OvGePoint3d& center = OvGePoint3d::kOrigin);
  OvGeMatrix3d& setToScaling(double factor, const OvGePoint3d& center = OvGePoint3d::kOrigin);
  OvGeMatrix3d& setToMirroring(const OvGePlane& plane);
  OvGeMatrix3d& setToMirroring(const OvGePoint3d& center);
  // Projection onto the plane along direction (identity when the direction
  // is parallel to the plane).
  OvGeMatrix3d& setToProjection(const OvGePlane& plane, const OvGeVector3d& direction);
  // Carries the first coordinate system onto the second.
  OvGeMatrix3d& setToAlignCoordSys(const OvGePoint3d& fromOrigin, const OvGeVector3d& fromXAxis,
                                   const OvGeVector3d& fromYAxis, const OvGeVector3d& fromZAxis,
                                   const OvGePoint3d& toOrigin, const OvGeVector3d& toXAxis,
                                   const OvGeVector3d& toYAxis, const OvGeVector3d& toZAxis);
  OvGeMatrix3d& setToWorldToPlane(const OvGeVector3d& normal);
  OvGeMatrix3d& setToWorldToPlane(const OvGePlane& plane);
  OvGeMatrix3d& setToPlaneToWorld(const OvGeVector3d& normal);
  OvGeMatrix3d& setToPlaneToWorld(const OvGePlane& plane);

  static OvGeMatrix3d translation(const OvGeVector3d& v);
  static OvGeMatrix3d rotation(double angle, const OvGeVector3d& axis,
                               const OvGePoint3d& center = OvGePoint3d::kOrigin);
  static OvGeMatrix3d scaling(double factor, const OvGePoint3d& center = OvGePoint3d::kOrigin);
  static OvGeMatrix3d mirroring(const OvGePlane& plane);
  static OvGeMatrix3d mirroring(const OvGePoint3d& center);
  static OvGeMatrix3d projection(const OvGePlane& plane, const OvGeVector3d& direction);
  static OvGeMatrix3d alignCoordSys(const OvGePoint3d& fromOrigin, const OvGeVector3d& fromXAxis,
                                    const OvGeVector3d& fromYAxis, const OvGeVector3d& fromZAxis,
                                    const OvGePoint3d& toOrigin, const OvGeVector3d& toXAxis,
                                    const OvGeVector3d& toYAxis, const OvGeVector3d& toZAxis);
  static OvGeMatrix3d worldToPlane(const OvGeVector3d& normal);
  static OvGeMatrix3d worldToPlane(const OvGePlane& plane);
  static OvGeMatrix3d planeToWorld(const OvGeVector3d& normal);
  static OvGeMatrix3d planeToWorld(const OvGePlane& plane);

  // The 2D matrix of this transform inside a plane. On entry normal and
  // elevation give the plane (its frame is planeToWorld(normal) moved by
  // elevation along the normal); the result maps 2D coordinates in that
  // plane's frame to 2D coordinates in the frame of the transformed plane,
  // whose normal and elevation are returned in the same arguments. When the
  // matrix does not keep the plane's points in one plane the part normal to
  // the transformed plane is dropped.
  OvGeMatrix2d convertToLocal(OvGeVector3d& normal, double& elevation) const;

  double operator()(unsigned int row, unsigned int column) const { return entry[row][column]; }
  double& operator()(unsigned int row, unsigned int column) { return entry[row][column]; }
  const double* operator[](unsigned int row) const { return entry[row]; }
  double* operator[](unsigned int row) { return entry[row]; }

  double entry[4][4];
};
