// External references: the direct children of the drawing's xref graph,
// unloaded xrefs by their stored path, and the overlays nested in an xref.
#include "bundler/depends/discovery.h"
#include "bundler/depends/discovery_open.h"
#include "bundler/depends/fileimp.h"
#include "bundler/depends/resolution.h"
#include "bundler/paths/pathtext.h"
#include "host/dbdatabase.h"
#include "host/dbsymtb.h"
#include "host/dbxref.h"
#include "host/ovstring.h"

namespace OvDwgDepends {

namespace {

// An unloaded xref is recorded without a database, under the path stored in its block record, and
// is skipped if that path is unreadable or empty. Its custom data is the bare handle, not the
// holder and file name that loaded xrefs get.
void collectUnloadedXref(const OvDbBlockTableRecord* record, DiscoveryContext* context, std::vector<File*>& list) {
  OvString path;
  if (record->pathName(path) != Vorn::eOK || path.isEmpty()) return;
  std::u16string handle;
  handleText(record, handle);
  addDependencyFile(path.kwszPtr(), kXrefDrawing, context, nullptr, list, handle.c_str(), handleId(record));
}

// The first block definition of the database that is anonymous, if any.
bool holdsAnonymousBlock(OvDbBlockTable* table) {
  OvDbSymbolTableIterator* iterator = nullptr;
  if (table->newIterator(iterator) != Vorn::eOK || iterator == nullptr) return false;
  bool found = false;
  // The test of found comes first, so the walk stops at the first anonymous block without stepping
  // through the rest of the table.
  for (; !found && !iterator->done(); iterator->step()) {
    OvDbObjectId id;
    if (iterator->getRecordId(id) != Vorn::eOK) continue;
    OpenedObject<OvDbBlockTableRecord> record;
    if (record.openForRead(id)) found = record->isAnonymous();
  }
  delete iterator;
  return found;
}

// Adds the overlay references found in the block table of a loaded xref. It adds nothing unless
// that table also holds an anonymous block. The handles and ids recorded are those of the xref's
// own database, not of the host drawing.
void collectNestedOverlays(const std::u16string& path, OvDbDatabase* xrefDatabase, DiscoveryContext* context,
                           std::vector<File*>& list) {
  if (path.empty() || xrefDatabase == nullptr) return;
  OvDbBlockTable* rawTable = nullptr;
  if (xrefDatabase->getBlockTable(rawTable, OvDb::kForRead) != Vorn::eOK) return;
  OpenedObject<OvDbBlockTable> table(rawTable);
  if (!holdsAnonymousBlock(table.get())) return;
  OvDbSymbolTableIterator* iterator = nullptr;
  if (table->newIterator(iterator) != Vorn::eOK || iterator == nullptr) return;
  for (; !iterator->done(); iterator->step()) {
    OvDbObjectId id;
    if (iterator->getRecordId(id) != Vorn::eOK) continue;
    OpenedObject<OvDbBlockTableRecord> record;
    if (!record.openForRead(id) || !record->isFromOverlayReference()) continue;
    OvString overlayPath;
    if (record->pathName(overlayPath) != Vorn::eOK || overlayPath.isEmpty()) continue;
    std::u16string handle;
    handleText(record.get(), handle);
    addDependencyFile(overlayPath.kwszPtr(), kXrefDrawing, context, nullptr, list, handle.c_str(),
                      handleId(record.get()));
  }
  // The loop above leaves its body only by continue, so the iterator is released here on each
  // normal path.
  delete iterator;
}

// Records the direct children of the root. A loaded child gets custom data made of the holder's
// path, a colon and the child's file name: holder C:\a\main.dwg and file part.dwg give
// C:\a\main.dwg:part.dwg.
void collectXrefChildren(const OvDbXrefGraphNode* root, DiscoveryContext* context, std::vector<File*>& list) {
  std::u16string holder;
  if (root->database() != nullptr && root->database()->originalFileName() != nullptr) {
    holder = root->database()->originalFileName();
  }
  for (int i = 0; i < root->numOut(); ++i) {
    const OvDbXrefGraphNode* child = root->out(i);
    if (child == nullptr) continue;
    std::u16string path;
    if (child->database() != nullptr) path = ovdbOriginalXrefFullPathFor(child->database());
    OpenedObject<OvDbBlockTableRecord> record;
    if (!record.openForRead(child->btrId())) continue;
    if (record->isUnloaded()) {
      collectUnloadedXref(record.get(), context, list);
      continue;
    }
    // The full path is empty when the child has no database or the host knows none; the path
    // stored in the block record then takes its place.
    if (path.empty()) {
      OvString stored;
      if (record->pathName(stored) == Vorn::eOK) path = stored.kwszPtr();
    }
    const std::u16string customData = holder + u":" + fileNamePart(path);
    DwgFile* added = nullptr;
    addDependencyFile(path.c_str(), kXrefDrawing, context, child->database(), list, customData.c_str(),
                      handleId(record.get()), &added);
    // Overlays can be looked up only in a database, so a child that was not added or not read ends
    // here.
    if (added != nullptr && added->database() != nullptr) {
      collectNestedOverlays(path, const_cast<OvDbDatabase*>(added->database()), context, list);
    }
  }
}

}  // namespace

// False means that the graph could not be built. A graph of one node holds only the drawing
// itself, which is a success with nothing to add.
bool collectXrefs(OvDbDatabase* database, DiscoveryContext* context, std::vector<File*>& list) {
  OvDbXrefGraph graph;
  if (ovdbGetHostDwgXrefGraph(database, graph, false) != Vorn::eOK) return false;
  if (graph.numNodes() <= 1 || graph.rootNode() == nullptr) return true;
  collectXrefChildren(graph.rootNode(), context, list);
  return true;
}

}  // namespace OvDwgDepends
