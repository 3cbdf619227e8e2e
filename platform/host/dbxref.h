// External references of a drawing: resolving (loading) the drawings that
// the block table records of a database refer to, the full path the host
// keeps for each loaded xref database, and the graph of a drawing's xrefs.
#pragma once

#include <vector>

#include "host/dbid.h"
#include "host/errorstatus.h"
#include "host/ovstring.h"

class OvDbDatabase;
class OvDbXrefGraph;

// Loads the xref drawings of the database. For each block table record that
// is an external reference and not unloaded, the file is looked for at its
// stored path name (relative names against the folder of the host drawing),
// then as its file name in the host drawing's folder, then through the
// application services' findFile; the file found is read (share mode
// deny-write) into a database the host database keeps, so that
// xrefDatabase() gives it and ovdbOriginalXrefFullPathFor gives its path.
// The loaded drawing's own xrefs are resolved in turn, except overlays
// (an overlay inside an xref is not loaded); a drawing already on the chain
// of the current resolution is not loaded again (cycles end). An xref that
// is not found stays unresolved and is tried again by the next call. An xref
// once loaded keeps its drawing for the life of the host database (so the
// databases handed out stay valid), whatever doNewOnly says.
// eOK (also when some xrefs were not found); eNullObjectPointer for null.
// While the application services' xref notification setting is non-zero,
// each xref that fails to resolve is reported (the stand-in records it).
Vorn::ErrorStatus ovdbResolveCurrentXRefs(OvDbDatabase* database, bool useThreadEngine = true, bool doNewOnly = false);

// The full path of the file an xref database was loaded from; empty ("")
// for a database that is no loaded xref (and for null). Valid while the
// database lives.
const WCHAR* ovdbOriginalXrefFullPathFor(const OvDbDatabase* database);
// The same into a string: eOK with the path, eNullObjectPointer for null,
// eKeyNotFound (path "") for a database that is no loaded xref.
Vorn::ErrorStatus ovdbOriginalXrefFullPathFor(const OvDbDatabase* database, OvString& path);

// One node of an xref graph: a drawing (the host drawing at the root, an
// xref below). A node without database stands for an xref that is not loaded
// (unloaded or not found).
class OvDbXrefGraphNode {
 public:
  // The xref's block name (the host drawing's file name for the root).
  const WCHAR* name() const { return mName.kwszPtr(); }
  // The block table record of the xref in its referencing drawing (null for
  // the root).
  OvDbObjectId btrId() const { return mBtrId; }
  // The node's drawing; null when the xref is not loaded.
  OvDbDatabase* database() const { return mDatabase; }
  // The xrefs this drawing refers to, in its block table's order.
  int numOut() const { return static_cast<int>(mOut.size()); }
  OvDbXrefGraphNode* out(int index) const;
  // The drawings referring to this one.
  int numIn() const { return static_cast<int>(mIn.size()); }
  OvDbXrefGraphNode* in(int index) const;
  // Whether the node is reached only through another xref.
  bool isNested() const;

 private:
  friend class OvDbXrefGraph;
  OvString mName;
  OvDbObjectId mBtrId;
  OvDbDatabase* mDatabase = nullptr;
  std::vector<OvDbXrefGraphNode*> mOut;
  std::vector<OvDbXrefGraphNode*> mIn;
};

// The graph: node 0 is the host drawing; every loaded xref drawing is one
// node however many drawings refer to it; each xref that is not loaded is a
// node of its own.
class OvDbXrefGraph {
 public:
  OvDbXrefGraph() = default;
  ~OvDbXrefGraph();
  OvDbXrefGraph(const OvDbXrefGraph&) = delete;
  OvDbXrefGraph& operator=(const OvDbXrefGraph&) = delete;

  int numNodes() const { return static_cast<int>(mNodes.size()); }
  OvDbXrefGraphNode* xrefNode(int index) const;
  // The node of that database; null when none.
  OvDbXrefGraphNode* xrefNode(const OvDbDatabase* database) const;
  // Node 0 (null for an empty graph).
  OvDbXrefGraphNode* rootNode() const { return xrefNode(0); }
  OvDbXrefGraphNode* hostDwg() const { return rootNode(); }
  bool isEmpty() const { return mNodes.empty(); }
  void reset();

 private:
  friend Vorn::ErrorStatus ovdbGetHostDwgXrefGraph(OvDbDatabase*, OvDbXrefGraph&, bool);
  OvDbXrefGraphNode* addNode(const OvString& name, const OvDbObjectId& btrId, OvDbDatabase* database);
  static void link(OvDbXrefGraphNode* from, OvDbXrefGraphNode* to);
  std::vector<OvDbXrefGraphNode*> mNodes;
};

// Builds the graph of the database's xrefs as they are resolved now (nothing
// is loaded by this call): the host drawing, its xref records, and below each
// loaded one its own xref records, recursively. The graph is reset first.
// Ghost nodes (xref records that were erased) are never included, whatever
// includeGhosts says. eNullObjectPointer for a null database.
Vorn::ErrorStatus ovdbGetHostDwgXrefGraph(OvDbDatabase* database, OvDbXrefGraph& graph, bool includeGhosts = false);
