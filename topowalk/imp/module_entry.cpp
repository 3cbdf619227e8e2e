// Module load, unload and list renewal.
#include "topowalk/imp/module_entry.h"

#include "host/dbmodeler.h"
#include "host/rxclass.h"
#include "host/rxdlinker.h"
#include "host/rxregistry.h"
#include "topowalk/imp/class_table.h"
#include "topowalk/imp/module_globals.h"
#include "topowalk/kernelside/acis_queries.h"

namespace topowalk {

namespace {

// The linker under "DynamicLinker", kept only when it is one.
OvRxDynamicLinker* dynamicLinker() {
  OvRxObject* found = ovrxSysRegistry()->at(OVRX_DYNAMIC_LINKER);
  return found != nullptr && found->isA() != nullptr && found->isA()->isDerivedFrom(OvRxDynamicLinker::desc())
             ? static_cast<OvRxDynamicLinker*>(found)
             : nullptr;
}

// The record list only holds pointers, so deleting it leaves the records themselves alive.
void deleteLists() {
  acisDeleteEntityList();
  deleteRecordList();
}

void createLists() {
  createRecordList();
  acisCreateEntityList();
}

}  // namespace

void moduleLoad(void* application) {
  ovdbModelerStart();
  registerClasses();
  createLists();
  // The linker is looked up before each of the two calls; when none is registered both are skipped
  // and the load still completes.
  if (OvRxDynamicLinker* linker = dynamicLinker(); linker != nullptr) linker->unlockApplication(application);
  if (OvRxDynamicLinker* linker = dynamicLinker(); linker != nullptr) linker->registerAppMDIAware(application);
}

// Undoes moduleLoad backwards, so the host modeler is still running while the lists and classes
// go.
void moduleUnload() {
  deleteLists();
  removeClasses();
  ovdbModelerEnd();
}

// Both lists come back empty, and pointers to the old list objects dangle from here on.
void moduleRenewLists() {
  deleteLists();
  createLists();
}

}  // namespace topowalk
