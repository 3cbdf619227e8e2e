// Run-time class members of OvDbMPolygon.
#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "multiloop/mpolygon.h"

OvRxClass* OvDbMPolygon::gpDesc = nullptr;

namespace {

OvRxObject* makeMPolygon() { return new OvDbMPolygon(); }

const WCHAR kAppName[] =
    u"\"multiloop15|Version(1.0.0.0) Product Desc:     Object enabler for the OvDbMPolygon entity|"
    u"Company:          Hostfamily|WEB Address:      https://example.invalid\"";

}  // namespace

OvRxClass* OvDbMPolygon::desc() {
  // Found once and then kept; while gpDesc is still null the lookup is tried again on each call.
  if (gpDesc == nullptr) gpDesc = OvRxClass::cast(ovrxClassDictionary()->at(u"OvDbMPolygon"));
  return gpDesc;
}

OvDbMPolygon* OvDbMPolygon::cast(const OvRxObject* object) {
  // desc() is checked for null so that a class without a descriptor gives null and isKindOf()
  // isn't asked about it.
  return object != nullptr && desc() != nullptr && object->isKindOf(desc())
             ? static_cast<OvDbMPolygon*>(const_cast<OvRxObject*>(object))
             : nullptr;
}

OvRxClass* OvDbMPolygon::isA() const { return desc(); }

void OvDbMPolygon::rxInit() { rxInit(nullptr); }

void OvDbMPolygon::rxInit(AppNameChangeFuncPtr callback) {
  if (gpDesc != nullptr) {
    OvRxClass* registered = OvRxClass::cast(ovrxClassDictionary()->at(u"OvDbMPolygon"));
    // A repeated call ends here. Another class under the same name goes to ovrx_abort; a
    // descriptor that is no longer in the dictionary is registered anew.
    if (registered == gpDesc) return;
    if (registered != nullptr) ovrx_abort(u"Class mismatch");
  }
  gpDesc = newOvRxClass(u"OvDbMPolygon", u"OvDbEntity", 23, 12, 0xBFF, makeMPolygon, u"MPOLYGON", kAppName, callback);
}
