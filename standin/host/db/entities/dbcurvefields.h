// Steps the curve entities (line, circle, arc, ellipse, and the lightweight
// polyline for its setters and groups) share, each in one place: setting a
// field through the open state, filing fields after the base class's, the
// DXF group loop and the circle's groups (kept by the arc too), thickness and
// normal groups, the transform of a circle's centre, normal and radius, and
// the centre and quadrant grips and snaps.
#pragma once

#include <cmath>
#include <functional>
#include <tuple>

#include "host/dbentity.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovdbresbuf.h"

namespace standin::host::db {

inline constexpr int kDxfThickness = 39;
inline constexpr int kDxfRadius = 40;

// Sets field when the object is open for write; the open state's status.
template <class T>
Vorn::ErrorStatus setField(OvDbObject& object, T& field, const T& value) {
  const Vorn::ErrorStatus status = object.assertWriteEnabled();
  if (status == Vorn::eOK) field = value;
  return status;
}

// eInvalidInput, field unchanged, for a radius that is not positive and finite.
Vorn::ErrorStatus setRadiusField(OvDbObject& object, double& field, double radius);
// eInvalidInput, field unchanged, for a zero or non-finite normal; else its unit vector.
Vorn::ErrorStatus setNormalField(OvDbObject& object, OvGeVector3d& field, const OvGeVector3d& normal);

inline void dwgRead(OvDbDwgFiler* filer, OvGePoint3d& value) { filer->readPoint3d(&value); }
inline void dwgRead(OvDbDwgFiler* filer, OvGeVector3d& value) { filer->readVector3d(&value); }
inline void dwgRead(OvDbDwgFiler* filer, double& value) { filer->readDouble(&value); }
inline void dwgWrite(OvDbDwgFiler* filer, const OvGePoint3d& value) { filer->writePoint3d(value); }
inline void dwgWrite(OvDbDwgFiler* filer, const OvGeVector3d& value) { filer->writeVector3d(value); }
inline void dwgWrite(OvDbDwgFiler* filer, double value) { filer->writeDouble(value); }

// The fields of Base (the entity's base class), then the entity's fields
// in order, taken only when every one of them was read.
template <class Base, class Entity, class... T>
Vorn::ErrorStatus dwgIn(Entity* entity, OvDbDwgFiler* filer, T&... fields) {
  const Vorn::ErrorStatus baseStatus = entity->Base::dwgInFields(filer);
  if (baseStatus != Vorn::eOK) return baseStatus;
  std::tuple<T...> read{fields...};
  std::apply([filer](auto&... value) { (dwgRead(filer, value), ...); }, read);
  if (filer->filerStatus() == Vorn::eOK) std::tie(fields...) = read;
  return filer->filerStatus();
}

template <class Base, class Entity, class... T>
Vorn::ErrorStatus dwgOut(const Entity* entity, OvDbDwgFiler* filer, const T&... fields) {
  const Vorn::ErrorStatus baseStatus = entity->Base::dwgOutFields(filer);
  if (baseStatus != Vorn::eOK) return baseStatus;
  (dwgWrite(filer, fields), ...);
  return filer->filerStatus();
}

// The groups of Base, then the entity's, which write() writes.
template <class Base, class Entity, class Write>
Vorn::ErrorStatus dxfOut(const Entity* entity, OvDbDxfFiler* filer, Write write) {
  const Vorn::ErrorStatus baseStatus = entity->Base::dxfOutFields(filer);
  if (baseStatus != Vorn::eOK) return baseStatus;
  write();
  return filer->filerStatus();
}

// Gives each group read to take(item) until the object ends or take
// returns false.
template <class Take>
void readGroups(OvDbDxfFiler* filer, Take take) {
  for (;;) {
    ovresbuf item;
    if (filer->readItem(&item) != Vorn::eOK || !take(item)) break;
  }
}

// The groups of Base, then those of the entity's subclass section, each
// given to take(item) until the object ends or take returns false; then
// finish(). Nothing more is read, and finish is not called, when the next
// group is not the subclass marker.
template <class Base, class Entity, class Take, class Finish>
Vorn::ErrorStatus dxfIn(Entity* entity, OvDbDxfFiler* filer, const WCHAR* subclass, Take take, Finish finish) {
  const Vorn::ErrorStatus baseStatus = entity->Base::dxfInFields(filer);
  if (baseStatus != Vorn::eOK) return baseStatus;
  if (!filer->atSubclassData(subclass)) return filer->filerStatus();
  readGroups(filer, take);
  return finish();
}

// The coordinates of a point or vector group.
inline OvGePoint3d groupPoint(const ovresbuf& item) {
  const double* p = item.resval.rpoint;
  return OvGePoint3d(p[0], p[1], p[2]);
}
inline OvGeVector3d groupVector(const ovresbuf& item) {
  const double* p = item.resval.rpoint;
  return OvGeVector3d(p[0], p[1], p[2]);
}

// Thickness (39) and normal (210) groups: taken into the fields; false for
// any other group. A zero normal leaves the field.
bool takeThicknessOrNormal(const ovresbuf& item, double& thickness, OvGeVector3d& normal);
// Written only when they differ from 0 and the z axis.
void writeThickness(OvDbDxfFiler* filer, double thickness);
void writeNormal(OvDbDxfFiler* filer, const OvGeVector3d& normal);

// The circle's DXF section ("OvDbCircle"), which an arc's starts with:
// the centre in the ECS of the normal (which may follow it, so the centre
// becomes world coordinates at the end), radius, thickness and normal.
// arcGroup(item) takes the groups of the arc's own section, read as part of
// the circle's; without it the section ends at the next subclass marker.
// readCircleGroups reads them once the base class's are read (the
// subclass marker next).
Vorn::ErrorStatus readCircleGroups(OvDbDxfFiler* filer, OvGePoint3d& center, double& radius, OvGeVector3d& normal,
                                   double& thickness, const std::function<void(const ovresbuf&)>& arcGroup = nullptr);
template <class Base, class Entity>
Vorn::ErrorStatus dxfInCircle(Entity* entity, OvDbDxfFiler* filer, OvGePoint3d& center, double& radius,
                              OvGeVector3d& normal, double& thickness,
                              const std::function<void(const ovresbuf&)>& arcGroup = nullptr) {
  const Vorn::ErrorStatus baseStatus = entity->Base::dxfInFields(filer);
  if (baseStatus != Vorn::eOK) return baseStatus;
  return readCircleGroups(filer, center, radius, normal, thickness, arcGroup);
}
void writeCircleGroups(OvDbDxfFiler* filer, const OvGePoint3d& center, double radius, const OvGeVector3d& normal,
                       double thickness);

// The point of the circle (centre, unit normal, radius) at an angle from
// the normal's ECS x axis.
OvGePoint3d circlePoint(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, double angle);
// The angle (atan2, in [-pi, pi]) of a point on that circle; false for a
// point off it by more than equalPoint().
bool circleAngle(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, const OvGePoint3d& point,
                 double& angle);

// A circle's centre, normal and radius under transform, which must keep its
// ECS axes perpendicular and of one length: eCannotScaleNonUniformly (or
// eInvalidInput for a collapsing one), fields unchanged, otherwise.
Vorn::ErrorStatus transformCircle(const OvGeMatrix3d& transform, OvGePoint3d& center, OvGeVector3d& normal,
                                  double& radius);

// The area between an elliptic arc (semi-axes a and b, sweep in radians)
// and its chord: the sector less the triangle to the centre.
inline double segmentArea(double a, double b, double sweep) { return a * b * (sweep - std::sin(sweep)) / 2.0; }

// The points at the quadrant angles 0, pi/2, pi and 3pi/2 that keep(angle)
// accepts, from pointAt(angle).
template <class PointAt, class Keep>
void appendQuadrants(OvGePoint3dArray& points, PointAt pointAt, Keep keep) {
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double angle = quadrant * M_PI / 2.0;
    if (keep(angle)) points.append(pointAt(angle));
  }
}
template <class PointAt>
void appendQuadrants(OvGePoint3dArray& points, PointAt pointAt) {
  appendQuadrants(points, pointAt, [](double) { return true; });
}

// Grips centre then quadrants (0 to 4): eInvalidIndex for another index;
// true, with the centre moved by offset, when index 0 is among them.
bool moveCentreGrip(const OvDbIntArray& indices, const OvGeVector3d& offset, OvGePoint3d& center,
                    Vorn::ErrorStatus& status);

// An entity without stretch points: moving none is all it accepts.
inline Vorn::ErrorStatus moveNoStretchPoints(const OvDbIntArray& indices) {
  return indices.isEmpty() ? Vorn::eOK : Vorn::eInvalidIndex;
}

}  // namespace standin::host::db
