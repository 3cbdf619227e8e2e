// Resolving xrefs: the drawings the xref records of a database name are
// found and read into databases the host database keeps; the graph of a
// drawing's xrefs as they are resolved.
#include "host/dbxref.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbsymtb.h"
#include "standin/common/text.h"
#include "standin/host/db/dbinternal.h"
#include "standin/host/db/references/referencestate.h"
#include "standin/host/db/references/refpaths.h"
#include "win/crtfile.h"

namespace refs = standin::host::refs;

namespace {

// The file an xref record names: its stored path (relative to the host
// drawing's folder), the file name in the host drawing's folder, then the
// host's file search. "" when none exists.
std::u16string locateXref(OvDbDatabase* host, const std::u16string& stored) {
  // A host without a file name has no folder. The stored path is then tried as it stands, and the
  // second attempt is left out.
  const WCHAR* hostFile = nullptr;
  host->getFilename(hostFile);
  const std::u16string hostFolder = hostFile != nullptr ? refs::folderOf(hostFile) : u"";
  std::vector<std::u16string> tries;
  // For a host T:\a.dwg, the stored path Q:\gone\found.dwg is tried as it is and then as
  // T:\found.dwg, while lib\b.dwg is tried as T:\lib\b.dwg and then as T:\b.dwg.
  tries.push_back(refs::isAbsolutePath(stored) || hostFolder.empty() ? stored : refs::joinPath(hostFolder, stored));
  if (!hostFolder.empty()) tries.push_back(refs::joinPath(hostFolder, refs::fileNameOf(stored)));
  for (const std::u16string& path : tries) {
    // The full path is returned so that ..\a.dwg seen from T:\lib compares equal to T:\a.dwg when
    // cycles are looked for.
    if (refs::fileExists(path)) return refs::fullPathOf(path);
  }
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  WCHAR found[1024] = {};
  if (services != nullptr &&
      services->findFile(found, 1024, stored.c_str(), host, OvDbHostApplicationServices::kXRefDrawing) == Vorn::eOK)
    return found;
  return u"";
}

// Records the name of an xref that could not be read, unless the host's notification setting is 0.
void notice(const OvString& name) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services != nullptr && services->xrefNotification() != 0) refs::state().xrefNotices.push_back(name.kwszPtr());
}

// File names on Windows ignore case, so paths that differ in case alone count as the same drawing.
bool onChain(const std::vector<std::u16string>& chain, const std::u16string& path) {
  return std::any_of(chain.begin(), chain.end(),
                     [&](const std::u16string& p) { return standin::equalNoCase(p, path); });
}

// The xref records of a database, in block table order.
std::vector<OvDbObjectId> xrefRecords(const OvDbDatabase* database) {
  // Gathers ids while the table is open and closes it before returning, so callers can open
  // records and load drawings without holding the table. If it cannot be opened the list is empty.
  std::vector<OvDbObjectId> records;
  OvDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, OvDb::kForRead) != Vorn::eOK) return records;
  for (const OvDbObjectId& id : table->recordIds()) {
    if (id.isErased()) continue;
    const auto* record = OvDbBlockTableRecord::cast(OvDbObjectAccess::peek(id));
    if (record != nullptr && record->isFromExternalReference()) records.push_back(id);
  }
  table->close();
  return records;
}

// Walks the xrefs depth first. The chain holds the paths from the top drawing down to host, not
// all that was ever loaded, so it stops cycles but lets two branches refer to the same file, each
// with a database of its own.
void resolveIn(OvDbDatabase* host, std::vector<std::u16string>& chain, bool nested) {
  for (const OvDbObjectId& id : xrefRecords(host)) {
    OvDbBlockTableRecord* record = nullptr;
    if (ovdbOpenObject(record, id, OvDb::kForRead) != Vorn::eOK) continue;
    OvString stored, name;
    record->pathName(stored);
    record->getName(name);
    // An overlay inside an xref is not taken along.
    // A loaded xref keeps its drawing: databases handed out stay valid.
    const bool skip = record->isUnloaded() || (nested && record->isFromOverlayReference()) || record->isResolved();
    // What is needed has been copied out, so the record is closed before other drawings are read.
    // A skipped xref is not descended into either.
    record->close();
    if (skip) continue;
    const std::u16string path = locateXref(host, stored.kwszPtr());
    if (path.empty() || onChain(chain, path)) {
      // A cycle is passed over silently; a file that was not found gives a notice.
      if (path.empty()) notice(name);
      continue;
    }
    auto database = std::make_unique<OvDbDatabase>(false, true);
    Vorn::ErrorStatus status = database->readDwgFile(path.c_str(), _SH_DENYWR);
    // The first read denies writing to others, which fails while someone holds the file open for
    // write. The second allows it, and the status of this last attempt decides.
    if (status != Vorn::eOK) status = database->readDwgFile(path.c_str(), _SH_DENYNO);
    if (status != Vorn::eOK) {
      notice(name);
      continue;
    }
    database->impl()->xrefFullPath = path.c_str();
    // Taken before the move below empties the unique_ptr. The host's map then owns the database,
    // so this pointer stays valid for the recursion.
    OvDbDatabase* loaded = database.get();
    host->impl()->xrefDatabases[id.handle().value()] = std::move(database);
    // The path is on the chain just while its own xrefs are resolved. Without the pop, a sibling
    // that refers to the same file would be taken for a cycle.
    chain.push_back(path);
    resolveIn(loaded, chain, true);
    chain.pop_back();
  }
}

}  // namespace

// Both flags are ignored. Xrefs that cannot be found or read do not change the result, which is
// eOK for any database that is not null.
Vorn::ErrorStatus ovdbResolveCurrentXRefs(OvDbDatabase* database, bool, bool) {
  if (database == nullptr) return Vorn::eNullObjectPointer;
  std::vector<std::u16string> chain;
  const WCHAR* file = nullptr;
  database->getFilename(file);
  // Starting the chain with the drawing's own path stops an xref that leads back to it. An unnamed
  // database has nothing to add.
  if (file != nullptr && file[0] != u'\0') chain.push_back(refs::fullPathOf(file));
  resolveIn(database, chain, false);
  return Vorn::eOK;
}

const WCHAR* ovdbOriginalXrefFullPathFor(const OvDbDatabase* database) {
  return database != nullptr ? database->impl()->xrefFullPath.kwszPtr() : u"";
}

// Clears the output first, then tells a null database apart from one that was not loaded as an
// xref, whose path is empty.
Vorn::ErrorStatus ovdbOriginalXrefFullPathFor(const OvDbDatabase* database, OvString& path) {
  path = OvString();
  if (database == nullptr) return Vorn::eNullObjectPointer;
  path = database->impl()->xrefFullPath;
  return path.isEmpty() ? Vorn::eKeyNotFound : Vorn::eOK;
}

OvDbXrefGraphNode* OvDbXrefGraphNode::out(int index) const {
  return index >= 0 && index < numOut() ? mOut[static_cast<size_t>(index)] : nullptr;
}

OvDbXrefGraphNode* OvDbXrefGraphNode::in(int index) const {
  return index >= 0 && index < numIn() ? mIn[static_cast<size_t>(index)] : nullptr;
}

// With host to B to C, B is not nested because the host has no referrer, and C is. If the host
// also refers to C directly, C is not nested any more. The host itself has no incoming edge and
// gives false.
bool OvDbXrefGraphNode::isNested() const {
  // Reached only from xrefs: no edge comes from a node that has no referrer.
  return !mIn.empty() &&
         std::none_of(mIn.begin(), mIn.end(), [](const OvDbXrefGraphNode* n) { return n->mIn.empty(); });
}

OvDbXrefGraph::~OvDbXrefGraph() { reset(); }

OvDbXrefGraphNode* OvDbXrefGraph::xrefNode(int index) const {
  return index >= 0 && index < numNodes() ? mNodes[static_cast<size_t>(index)] : nullptr;
}

// Null is turned away first, because nodes of unresolved xrefs hold a null database and would
// otherwise match.
OvDbXrefGraphNode* OvDbXrefGraph::xrefNode(const OvDbDatabase* database) const {
  if (database == nullptr) return nullptr;
  for (OvDbXrefGraphNode* node : mNodes) {
    if (node->mDatabase == database) return node;
  }
  return nullptr;
}

// The graph owns its nodes, so node pointers handed out earlier are dead after this. The databases
// they name are left alone.
void OvDbXrefGraph::reset() {
  for (OvDbXrefGraphNode* node : mNodes) delete node;
  mNodes.clear();
}

OvDbXrefGraphNode* OvDbXrefGraph::addNode(const OvString& name, const OvDbObjectId& btrId, OvDbDatabase* database) {
  auto* node = new OvDbXrefGraphNode();
  node->mName = name;
  node->mBtrId = btrId;
  node->mDatabase = database;
  mNodes.push_back(node);
  return node;
}

// Both ends are recorded together, since isNested reads the incoming edges and the walk downwards
// reads the outgoing ones.
void OvDbXrefGraph::link(OvDbXrefGraphNode* from, OvDbXrefGraphNode* to) {
  from->mOut.push_back(to);
  to->mIn.push_back(from);
}

Vorn::ErrorStatus ovdbGetHostDwgXrefGraph(OvDbDatabase* database, OvDbXrefGraph& graph, bool) {
  // Comes before the null check, so a failed call leaves an empty graph and not the previous one.
  graph.reset();
  if (database == nullptr) return Vorn::eNullObjectPointer;
  const WCHAR* file = nullptr;
  database->getFilename(file);
  std::vector<std::pair<OvDbXrefGraphNode*, OvDbDatabase*>> pending{
      {graph.addNode(file, OvDbObjectId(), database), database}};
  // Breadth first: every loaded drawing is one node, expanded once.
  for (size_t next = 0; next < pending.size(); ++next) {
    // Copies the pair instead of referring to it, because emplace_back below may move the vector's
    // storage while both values are still in use.
    auto [node, drawing] = pending[next];
    for (const OvDbObjectId& id : xrefRecords(drawing)) {
      OvDbBlockTableRecord* record = nullptr;
      if (ovdbOpenObject(record, id, OvDb::kForRead) != Vorn::eOK) continue;
      OvString name;
      record->getName(name);
      OvDbDatabase* xref = record->xrefDatabase();
      record->close();
      // A database already in the graph just gets another edge. An unresolved xref has no database
      // to match, so each such record gets a node of its own.
      if (OvDbXrefGraphNode* existing = graph.xrefNode(xref)) {
        OvDbXrefGraph::link(node, existing);
        continue;
      }
      OvDbXrefGraphNode* child = graph.addNode(name, id, xref);
      OvDbXrefGraph::link(node, child);
      // Without a database there is nothing to expand, so the node stays a leaf.
      if (xref != nullptr) pending.emplace_back(child, xref);
    }
  }
  return Vorn::eOK;
}
