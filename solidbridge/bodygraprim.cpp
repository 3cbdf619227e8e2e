// Display primitives and primitive lists of the body display graph.
#include <algorithm>
#include <memory>
#include <new>

#include "host/gematrix3d.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/solidgsmarker.h"

// Owns and copies the display primitives of a body and keeps them in step when the body moves. A
// primitive owns its points, curve and matrix and frees all three. A list owns its primitives, and
// its copying, moving and colouring go through them one by one. Points are moved in place, while a
// curve stays as it is and gathers its moves in the matrix beside it.
BodyGraphPrimitive::~BodyGraphPrimitive() {
  delete[] points;
  modelerDeleteEntity(curve);
  delete transform;
}

void BodyGraphPrimitive::copyFrom(const BodyGraphPrimitive& from) {
  if (&from == this) return;
  std::unique_ptr<OvGePoint3d[]> copiedPoints(from.pointCount ? new OvGePoint3d[from.pointCount] : nullptr);
  std::copy(from.points, from.points + from.pointCount, copiedPoints.get());
  std::unique_ptr<OvGeMatrix3d> copiedTransform(from.transform ? new OvGeMatrix3d(*from.transform) : nullptr);
  ENTITY* copiedCurve = nullptr;
  modelerCopyEntity(from.curve, copiedCurve);  // a failure is reported and leaves no curve
  // The old data goes only after the new points and matrix exist, so an allocation failure above
  // leaves this primitive as it was.
  delete[] points;
  modelerDeleteEntity(curve);
  delete transform;
  kind = from.kind;
  marker = from.marker;
  color = from.color;
  pointCount = from.pointCount;
  points = copiedPoints.release();
  curve = copiedCurve;
  transform = copiedTransform.release();
}

void BodyGraphPrimitive::transformBy(const OvGeMatrix3d& matrix) {
  for (uint16_t i = 0; i < pointCount; ++i) points[i].transformBy(matrix);
  if (!curve) return;
  if (!transform) transform = new OvGeMatrix3d;
  transform->preMultBy(matrix);
}

void BodyGraphList::append(BodyGraphPrimitive* primitive) {
  if (entries.append(primitive) < 0) throw std::bad_alloc();
}

void BodyGraphList::clear(int validAfter) {
  for (int i = 0; i < entries.storedCount(); ++i) delete at(i);
  entries.clear();
  valid = validAfter;
  deviation = -1.0;
}

void BodyGraphList::copyFrom(const BodyGraphList& from) {
  if (&from == this) return;
  clear(0);
  for (int i = 0; i < from.count(); ++i) {
    auto copy = std::make_unique<BodyGraphPrimitive>();
    if (const BodyGraphPrimitive* p = from.at(i)) copy->copyFrom(*p);
    // append can throw, so the unique_ptr lets go only once the list holds the pointer. A null
    // source entry becomes a default primitive, which keeps the positions equal.
    append(copy.get());
    copy.release();
  }
  // Set last: a copy cut short by an exception stays at the 0 from clear.
  valid = from.valid;
  deviation = from.deviation;
}

void BodyGraphList::transformBy(const OvGeMatrix3d& matrix) {
  for (int i = 0; i < count(); ++i)
    if (BodyGraphPrimitive* p = at(i)) p->transformBy(matrix);
  // A length, so it scales too: 0.1 under scale 2 becomes 0.2.
  deviation *= matrix.scale();
}

void BodyGraphList::setColor(const OvCmEntityColor& colour) {
  if (!valid) return;
  for (int i = 0; i < count(); ++i)
    if (BodyGraphPrimitive* p = at(i)) p->color = colour;
}

bool BodyGraphList::hasPrimitiveIndex(uint32_t p) const {
  // Index 0 and an empty list match anything; otherwise the first primitive's marker decides for
  // the whole list.
  if (p == 0 || count() == 0) return true;
  const BodyGraphPrimitive* first = at(0);
  return first && SolidGsMarker::primitiveIndexFromGsMarker(first->marker) == p;
}
