/*
 * Keeps a class name as text on top of the base object's data; the setter stores it through a
 * shared text helper, and one visitor lists the field for filing.
 */
#include "host/dbzombie.h"

#include "standin/host/db/dbclass.h"
#include "standin/host/db/filing/dbfields.h"
#include "standin/host/db/dbnameddicts.h"

STANDIN_DB_CONS_MEMBERS(OvDbZombieObject, OvDbObject, u"OVDBZOMBIE")

OvDbZombieObject::OvDbZombieObject() = default;
OvDbZombieObject::~OvDbZombieObject() = default;

template <class Visit>
void OvDbZombieObject::fields(const Visit& visit) {
  visit(1, mClassName);
}

Vorn::ErrorStatus OvDbZombieObject::setOriginalClassName(const WCHAR* name) {
  return standin::host::db::setText(this, mClassName, name);
}

STANDIN_DB_FIELD_FILING(OvDbZombieObject, OvDbObject, u"OvDbZombieObject")
