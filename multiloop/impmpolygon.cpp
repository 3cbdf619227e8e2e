/*
 * Sets up and releases the polygon's implementation object and carries its colour, direction and
 * measuring calls: both setters first ask the entity for write access and return a refusal
 * unchanged, while the loop set does the measuring and reversing.
 */
#include "multiloop/impmpolygon.h"

#include <new>

#include "host/dbcoords.h"
#include "host/gevector3d.h"

// Members are initialised in the order of their declaration, so the loop set is made before
// mOffset and mEntity; its constructor must not read them through the pointer it gets here.
OvDbImpMPolygon::OvDbImpMPolygon(OvDbMPolygon* entity)
    : mLoops(std::make_unique<OvDbMPolygonLoopSet>(this, entity)), mEntity(entity) {
  mHatch.setAssociative(false);
  mHatch.setHatchStyle(OvDbHatch::kNormal);
  mPatternColor.setColorIndex(256);
}

// The loops go while the other members still exist; by declaration order mEntity and mOffset would
// end first.
OvDbImpMPolygon::~OvDbImpMPolygon() { mLoops.reset(); }

Vorn::ErrorStatus OvDbImpMPolygon::setPatternColor(const OvCmColor& color) {
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  mPatternColor = color;
  return Vorn::eOK;
}

double OvDbImpMPolygon::getArea() const {
  double area = 0, perimeter = 0;
  mLoops->areaAndPerimeter(area, perimeter);
  return area;
}

double OvDbImpMPolygon::getPerimeter() const {
  double area = 0, perimeter = 0;
  mLoops->areaAndPerimeter(area, perimeter);
  return perimeter;
}

Vorn::ErrorStatus OvDbImpMPolygon::setLoopDirection(int index, int dir) {
  Vorn::ErrorStatus es = mEntity->assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  if (index < 0 || index >= mLoops->countLoops()) return Vorn::eInvalidInput;
  OvDbMPolygonLoop* record = mLoops->loopAt(index);
  if (record == nullptr) return Vorn::eOK;
  const int current = record->direction;
  if (dir == OvDbMPolygon::kCounterClockwiseLoop) {
    if (current == OvDbMPolygon::kClockwiseLoop || current == OvDbMPolygon::kExcludedLoop) {
      record->direction = OvDbMPolygon::kCounterClockwiseLoop;
      mLoops->reverseLoop(record);
    }
  } else if (dir == OvDbMPolygon::kClockwiseLoop || dir == OvDbMPolygon::kExcludedLoop) {
    if (current == OvDbMPolygon::kCounterClockwiseLoop || current == OvDbMPolygon::kExcludedLoop)
      mLoops->reverseLoop(record);
    record->direction = dir;
  }
  return Vorn::eOK;
}
