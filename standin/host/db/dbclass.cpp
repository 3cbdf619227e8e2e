/*
 * Registers the database's run-time classes in the class dictionary, once per name. The desc()
 * that the class macros generate calls registerClass on first use and keeps the result in gpDesc.
 * Its argument Parent::desc() is evaluated first, so a parent is registered before its child
 * whatever the order of the list below. A static initializer calls desc() for the listed classes
 * at load.
 */
#include "standin/host/db/dbclass.h"

#include "host/db2dpolyline.h"
#include "host/dbarc.h"
#include "host/dbcircle.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbdictvar.h"
#include "host/db3dpolyline.h"
#include "host/dbellipse.h"
#include "host/dbspline.h"
#include "host/dbfiler.h"
#include "host/dbhatch.h"
#include "host/dblayout.h"
#include "host/dbxrecord.h"
#include "host/dbdatalink.h"
#include "host/dbimage.h"
#include "host/dblight.h"
#include "host/dbmaterial.h"
#include "host/dbunderlay.h"
#include "host/dbzombie.h"
#include "host/dbline.h"
#include "host/dbmatchprop.h"
#include "host/dbpolyline.h"
#include "host/dbsymtb.h"
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "standin/host/rx/runtime.h"

OvRxClass* standin::host::db::registerClass(const WCHAR* name, OvRxClass* parent, const WCHAR* dxfName,
                                            OvRxPseudoConstructor constructor) {
  // A name already in the dictionary gives back its class as it stands; the parent, DXF name and
  // constructor passed now are then ignored.
  if (OvRxClass* existing = OvRxClass::cast(ovrxClassDictionary()->at(name))) return existing;
  OvRxClass* aClass =
      newOvRxClass(name, parent != nullptr ? parent->name() : nullptr, 0, constructor, dxfName, nullptr);
  // The mark makes deleteOvRxClass leave the class registered. Without it a caller could delete a
  // class that gpDesc still points to.
  if (aClass != nullptr) OvRxClassAccess::markBuiltIn(aClass);
  return aClass;
}

// The database's classes are registered when the library loads, as the
// host's are, so that modules find their parents by name.

namespace {

// The variable exists to run the lambda during static initialization. gpDesc starts as a constant
// null, set before dynamic initialization, so a pointer stored by this loop isn't overwritten
// later.
const bool gRegistered = [] {
  for (OvRxClass* (*desc)() :
       {&OvGiDrawable::desc,   &OvDbObject::desc,           &OvDbEntity::desc,      &OvDbCurve::desc,
        &OvDbLine::desc,       &OvDbCircle::desc,           &OvDbArc::desc,         &OvDbEllipse::desc,
        &OvDbPolyline::desc,   &OvDb2dPolyline::desc,       &OvDb2dVertex::desc,    &OvDbHatch::desc,
        &OvDbDictionary::desc, &OvDbDictionaryVar::desc,    &OvDbSymbolTable::desc, &OvDbSymbolTableRecord::desc,
        &OvDbBlockTable::desc, &OvDbBlockTableRecord::desc, &OvDbDatabase::desc,    &OvDbDwgFiler::desc,
        &OvDbDxfFiler::desc,   &OvDbMatchProperties::desc,  &OvDbSpline::desc,      &OvDb3dPolyline::desc,
        &OvDb3dPolylineVertex::desc, &OvDbLayerTable::desc,     &OvDbLayerTableRecord::desc,
        &OvDbViewTable::desc,  &OvDbViewTableRecord::desc,  &OvDbLayout::desc,      &OvDbXrecord::desc,
        &OvDbTextStyleTable::desc, &OvDbTextStyleTableRecord::desc, &OvDbRasterImageDef::desc,
        &OvDbUnderlayDefinition::desc, &OvDbDgnDefinition::desc, &OvDbDwfDefinition::desc, &OvDbPdfDefinition::desc,
        &OvDbLight::desc, &OvDbZombieObject::desc, &OvDbDataLink::desc, &OvDbMaterial::desc}) {
    desc();
  }
  return true;
}();

}  // namespace
