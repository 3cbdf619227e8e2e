/*
 * Feeds arbitrary DXF text to drawing objects: a name found in the text is looked up in one class
 * table, and a fresh object of that class reads the groups. A read that succeeds must also write
 * out, or the process traps. Names outside the table are passed over.
 */
#include "fuzz/dxf_reading.h"

#include <memory>
#include <string>

#include "host/db2dpolyline.h"
#include "host/dbarc.h"
#include "host/dbblkref.h"
#include "host/dbcircle.h"
#include "host/dbdictvar.h"
#include "host/dbellipse.h"
#include "host/dbhatch.h"
#include "host/dbline.h"
#include "host/dbpolyline.h"
#include "host/rxclass.h"
#include "standin/host/db/testing_db.h"

namespace fuzz {
namespace {

using standin::host::test::DxfTextFiler;

// Names outside the table count too, since the loop advances on continue.
constexpr int kMaxObjects = 64;

OvRxClass* classNamed(const OvString& dxfName) {
  for (OvRxClass* c : entityClasses()) {
    if (dxfName == OvString(c->dxfName())) return c;
  }
  return nullptr;
}

}  // namespace

const std::vector<OvRxClass*>& entityClasses() {
  // Order matters to a caller that indexes by input byte: with ten classes, byte 13 picks index 3,
  // the ellipse.
  static const std::vector<OvRxClass*> classes = {
      OvDbLine::desc(),       OvDbCircle::desc(),     OvDbArc::desc(),   OvDbEllipse::desc(),
      OvDbPolyline::desc(),   OvDb2dPolyline::desc(), OvDb2dVertex::desc(), OvDbHatch::desc(),
      OvDbDictionaryVar::desc(), OvDbBlockReference::desc()};
  return classes;
}

void writeBack(OvDbObject& object) {
  DxfTextFiler out;
  if (object.dxfOut(&out) != Vorn::eOK) __builtin_trap();
}

void readDxfObjects(const uint8_t* data, size_t size) {
  DxfTextFiler filer(std::string(reinterpret_cast<const char*>(data), size));
  OvString dxfName;
  for (int objects = 0; objects < kMaxObjects && filer.nextObject(dxfName); ++objects) {
    OvRxClass* c = classNamed(dxfName);
    if (c == nullptr) continue;
    std::unique_ptr<OvDbObject> object(OvDbObject::cast(c->create()));
    if (object == nullptr) __builtin_trap();
    // Keeps a failure in one object's groups from carrying over to the next.
    filer.resetFilerStatus();
    if (object->dxfIn(&filer) == Vorn::eOK) writeBack(*object);
  }
}

}  // namespace fuzz
