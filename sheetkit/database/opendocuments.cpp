/*
 * Finds the host editor's document manager through a function looked up in the host core module,
 * then asks it for one drawing's document or walks its open ones. The manager is fetched anew on
 * each call, and a missing module, manager or iterator gives false or no visits.
 */
#include "sheetkit/database/opendocuments.h"

#include "host/ovcore.h"
#include "sheetkit/database/hostcore.h"
#include "sheetkit/database/hostobjects.h"
#include "sheetkit/strings/netpath.h"

namespace ovsm {
namespace {

constexpr const WCHAR* kRefreshCommand = u"SheetSetupd";

OvApDocManager* documentManager() {
  auto getter = reinterpret_cast<OvDocManagerPtrFn>(hostCoreFunction(OVCORE_DOC_MANAGER_PTR));
  return getter ? getter() : nullptr;
}

}  // namespace

bool openDocumentFileName(OvDbDatabase* drawing, OvString& name) {
  OvApDocManager* manager = documentManager();
  OvApDocument* document = manager ? manager->document(drawing) : nullptr;
  if (!document) return false;
  name = document->fileName();
  return true;
}

void forEachOpenDocumentOf(const WCHAR* drawingFile, const std::function<void(OvDbDatabase*)>& visit) {
  OvApDocManager* manager = documentManager();
  if (!manager) return;
  AutoDeleter<OvApDocumentIterator> documents(manager->newOvApDocumentIterator());
  if (!documents.get()) return;
  for (; !documents->done(); documents->step()) {
    OvApDocument* document = documents->document();
    if (!document || !pathsReferToSameFile(document->fileName(), drawingFile)) continue;
    // The lock must be held before the drawing is handed out and until visit returns, since visit
    // may write to it.
    manager->lockDocument(document, OvAp::kWrite, kRefreshCommand, kRefreshCommand, true);
    visit(document->database());
    manager->unlockDocument(document);
  }
}

}  // namespace ovsm
