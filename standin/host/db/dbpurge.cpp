// The host's purge of unreferenced records: each pass finds what the live
// objects of the drawing refer to (by handle in their filed groups, layers
// also by the names entities carry) and erases the records of the asked
// kinds that nothing refers to (inserts name their blocks directly).
#include "host/dbpurge.h"

#include <set>
#include <string>
#include <vector>

#include "host/dbblkref.h"
#include "host/dbdatabase.h"
#include "host/dbdict.h"
#include "host/dbentity.h"
#include "host/dbmaterial.h"
#include "host/dbsymtb.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/testing_db.h"

namespace {

// Group codes whose values are handles of other objects.
bool isReferenceCode(int code) {
  return (code >= 330 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 || code == 1005;
}

struct References {
  std::set<uint64_t> handles;
  std::set<std::u16string> layerNames;  // upper case
};

uint64_t handleOf(const OvDbObjectId& id) { return id.isNull() ? 0 : id.handle().value(); }

// The handles an object's filed groups name.
std::vector<uint64_t> referencedHandles(OvDbDatabase* database, OvDbObject* object) {
  standin::host::test::DxfTextFiler filer;
  filer.setDatabase(database);
  if (object->dxfOutFields(&filer) != Vorn::eOK) return {};
  std::vector<uint64_t> handles;
  const std::string& text = filer.text();
  size_t at = 0;
  while (at < text.size()) {
    const size_t codeEnd = text.find('\n', at);
    if (codeEnd == std::string::npos) break;
    const size_t valueEnd = text.find('\n', codeEnd + 1);
    const int code = std::atoi(text.substr(at, codeEnd - at).c_str());
    const std::string value =
        text.substr(codeEnd + 1, (valueEnd == std::string::npos ? text.size() : valueEnd) - codeEnd - 1);
    if (isReferenceCode(code)) {
      char* end = nullptr;
      const unsigned long long handle = std::strtoull(value.c_str(), &end, 16);
      if (end != value.c_str() && handle != 0) handles.push_back(handle);
    }
    if (valueEnd == std::string::npos) break;
    at = valueEnd + 1;
  }
  return handles;
}

// What the live objects and the database's header refer to. A reference
// between an object and its owner (a container listing its members, a
// member naming its container) keeps nothing alive.
References collectReferences(OvDbDatabase* database) {
  OvDbDatabaseImpl& impl = *database->impl();
  References refs;
  for (const OvDbObjectId* id :
       {&impl.blockTable, &impl.modelSpace, &impl.paperSpace, &impl.namedObjects, &impl.layerTable, &impl.clayer,
        &impl.layoutDictionary, &impl.viewTable, &impl.currentLayout, &impl.textStyleTable,
        &impl.plotSettingsDictionary, &impl.splineFrameLinetype}) {
    if (const uint64_t handle = handleOf(*id)) refs.handles.insert(handle);
  }
  for (const auto& [handle, stub] : impl.stubsByHandle()) {
    OvDbObject* object = stub->object;
    if (object == nullptr || OvDbObjectId(stub).isEffectivelyErased()) continue;
    const uint64_t owner = handleOf(object->ownerId());
    const bool opened = !object->isReadEnabled();
    if (opened && OvDbObjectAccess::open(object, OvDb::kForRead) != Vorn::eOK) continue;
    if (const OvDbEntity* entity = OvDbEntity::cast(object))
      refs.layerNames.insert(standin::upper(entity->layer().kwszPtr()));
    // An insert files its block by name.
    if (const auto* insert = OvDbBlockReference::cast(object))
      refs.handles.insert(handleOf(insert->blockTableRecord()));
    for (uint64_t referenced : referencedHandles(database, object)) {
      if (referenced == owner || referenced == handle) continue;
      const OvDbStub* target = impl.find(OvDbHandle(referenced));
      if (target != nullptr && target->object != nullptr && handleOf(target->object->ownerId()) == handle) continue;
      refs.handles.insert(referenced);
    }
    if (opened) object->close();
  }
  return refs;
}

bool oneOf(const std::u16string& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names) {
    if (standin::equalNoCase(name, candidate)) return true;
  }
  return false;
}

// Whether a live record of an asked kind is one nothing refers to.
bool purgeable(OvDbObject* object, uint64_t handle, uint32_t mask, const References& refs) {
  if (refs.handles.count(handle) != 0) return false;
  if (const auto* block = OvDbBlockTableRecord::cast(object)) {
    OvString name;
    block->getName(name);
    return (mask & DbPurgeHelper::kBlocks) != 0 && !block->isFromExternalReference() && !name.isEmpty() &&
           name.kwszPtr()[0] != u'*';
  }
  if (const auto* layer = OvDbLayerTableRecord::cast(object)) {
    OvString name;
    layer->getName(name);
    const std::u16string text = name.kwszPtr();
    return (mask & DbPurgeHelper::kLayers) != 0 && text != u"0" && refs.layerNames.count(standin::upper(text)) == 0;
  }
  if (const auto* style = OvDbTextStyleTableRecord::cast(object)) {
    OvString name;
    style->getName(name);
    return (mask & DbPurgeHelper::kTextStyles) != 0 && !standin::equalNoCase(name.kwszPtr(), u"Standard");
  }
  if (const auto* material = OvDbMaterial::cast(object)) {
    OvString name;
    material->name(name);
    return (mask & DbPurgeHelper::kMaterials) != 0 && !oneOf(name.kwszPtr(), {u"ByLayer", u"ByBlock", u"Global"});
  }
  return false;
}

// Erases a record; a dictionary entry leaves its dictionary first.
Vorn::ErrorStatus eraseRecord(const OvDbObjectId& id) {
  OvDbObject* record = nullptr;
  Vorn::ErrorStatus status = ovdbOpenOvDbObject(record, id, OvDb::kForWrite);
  if (status != Vorn::eOK) return status;
  OvDbDictionary* dictionary = nullptr;
  if (OvDbObject* owner = OvDbObjectAccess::peek(record->ownerId()); OvDbDictionary::cast(owner) != nullptr) {
    OvDbObject* opened = nullptr;
    status = ovdbOpenOvDbObject(opened, record->ownerId(), OvDb::kForWrite);
    dictionary = OvDbDictionary::cast(opened);
    if (status == Vorn::eOK) status = dictionary->remove(id);
    if (dictionary != nullptr) dictionary->close();
  }
  if (status == Vorn::eOK) status = record->erase();
  record->close();
  return status;
}

}  // namespace

Vorn::ErrorStatus DbPurgeHelper::purgeDatabase(OvDbDatabase* database, int passes, uint32_t mask, bool& purged) {
  purged = false;
  if (database == nullptr) return Vorn::eNullObjectPointer;
  if (passes < 1) return Vorn::eInvalidInput;
  for (int pass = 0; pass < passes; ++pass) {
    const References refs = collectReferences(database);
    std::vector<OvDbObjectId> doomed;
    for (const auto& [handle, stub] : database->impl()->stubsByHandle()) {
      OvDbObject* object = stub->object;
      if (object == nullptr || OvDbObjectId(stub).isEffectivelyErased()) continue;
      const bool opened = !object->isReadEnabled();
      if (opened && OvDbObjectAccess::open(object, OvDb::kForRead) != Vorn::eOK) continue;
      if (purgeable(object, handle, mask, refs)) doomed.push_back(OvDbObjectId(stub));
      if (opened) object->close();
    }
    if (doomed.empty()) break;
    for (const OvDbObjectId& id : doomed) {
      if (Vorn::ErrorStatus status = eraseRecord(id); status != Vorn::eOK) return status;
      purged = true;
    }
  }
  return Vorn::eOK;
}
