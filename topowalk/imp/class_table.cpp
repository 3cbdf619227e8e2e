// Registration of the public classes.
#include "topowalk/imp/class_table.h"

#include "host/rxdictionary.h"
#include "host/rxregistry.h"
#include "topowalk/public/brentity.h"
#include "topowalk/public/brhit.h"
#include "topowalk/public/brmesh.h"
#include "topowalk/public/brmeshcontrol.h"
#include "topowalk/public/brmeshtraverser.h"
#include "topowalk/public/brtraverser.h"

namespace topowalk {

namespace {

// Keeps one static table of the public classes and uses it to register them with the host, find
// their descriptors and remove them again. Registration runs through the rows from first to last
// and then links the hierarchy; removal runs backwards. Each row caches its descriptor, which
// registration fills and removal clears, and a lookup in between falls back to the host dictionary
// when the cache is empty.
template <class T>
OvRxObject* make() {
  return new T();
}

// A parent from this module must stand above its children, since the row order is also the
// registration order. Abstract classes have no constructor. A row's position is the index that the
// other functions take, so inserting a row shifts the indexes after it.
ClassEntry gTable[] = {
    {u"OvBrEntity", u"OvRxObject", nullptr, nullptr},
    {u"OvBrBrep", u"OvBrEntity", make<OvBrBrep>, nullptr},
    {u"OvBrComplex", u"OvBrEntity", make<OvBrComplex>, nullptr},
    {u"OvBrShell", u"OvBrEntity", make<OvBrShell>, nullptr},
    {u"OvBrFace", u"OvBrEntity", make<OvBrFace>, nullptr},
    {u"OvBrLoop", u"OvBrEntity", make<OvBrLoop>, nullptr},
    {u"OvBrEdge", u"OvBrEntity", make<OvBrEdge>, nullptr},
    {u"OvBrVertex", u"OvBrEntity", make<OvBrVertex>, nullptr},
    {u"OvBrTraverser", u"OvRxObject", nullptr, nullptr},
    {u"OvBrBrepComplexTraverser", u"OvBrTraverser", make<OvBrBrepComplexTraverser>, nullptr},
    {u"OvBrBrepShellTraverser", u"OvBrTraverser", make<OvBrBrepShellTraverser>, nullptr},
    {u"OvBrBrepFaceTraverser", u"OvBrTraverser", make<OvBrBrepFaceTraverser>, nullptr},
    {u"OvBrBrepEdgeTraverser", u"OvBrTraverser", make<OvBrBrepEdgeTraverser>, nullptr},
    {u"OvBrBrepVertexTraverser", u"OvBrTraverser", make<OvBrBrepVertexTraverser>, nullptr},
    {u"OvBrComplexShellTraverser", u"OvBrTraverser", make<OvBrComplexShellTraverser>, nullptr},
    {u"OvBrShellFaceTraverser", u"OvBrTraverser", make<OvBrShellFaceTraverser>, nullptr},
    {u"OvBrFaceLoopTraverser", u"OvBrTraverser", make<OvBrFaceLoopTraverser>, nullptr},
    {u"OvBrLoopEdgeTraverser", u"OvBrTraverser", make<OvBrLoopEdgeTraverser>, nullptr},
    {u"OvBrLoopVertexTraverser", u"OvBrTraverser", make<OvBrLoopVertexTraverser>, nullptr},
    {u"OvBrVertexLoopTraverser", u"OvBrTraverser", make<OvBrVertexLoopTraverser>, nullptr},
    {u"OvBrVertexEdgeTraverser", u"OvBrTraverser", make<OvBrVertexEdgeTraverser>, nullptr},
    {u"OvBrEdgeLoopTraverser", u"OvBrTraverser", make<OvBrEdgeLoopTraverser>, nullptr},
    {u"OvBrHit", u"OvRxObject", make<OvBrHit>, nullptr},
    {u"OvBrMeshEntity", u"OvRxObject", nullptr, nullptr},
    {u"OvBrMesh", u"OvBrMeshEntity", nullptr, nullptr},
    {u"OvBrMesh2d", u"OvBrMesh", make<OvBrMesh2d>, nullptr},
    {u"OvBrElement", u"OvBrMeshEntity", nullptr, nullptr},
    {u"OvBrElement2d", u"OvBrElement", make<OvBrElement2d>, nullptr},
    {u"OvBrNode", u"OvBrMeshEntity", make<OvBrNode>, nullptr},
    {u"OvBrMesh2dElement2dTraverser", u"OvBrTraverser", make<OvBrMesh2dElement2dTraverser>, nullptr},
    {u"OvBrElement2dNodeTraverser", u"OvBrTraverser", make<OvBrElement2dNodeTraverser>, nullptr},
    {u"OvBrMeshControl", u"OvRxObject", nullptr, nullptr},
    {u"OvBrMesh2dControl", u"OvBrMeshControl", make<OvBrMesh2dControl>, nullptr},
};

OvRxClass* registered(const WCHAR* name) { return OvRxClass::cast(ovrxClassDictionary()->at(name)); }

}  // namespace

ClassEntry* classTable() { return gTable; }
int classCount() { return static_cast<int>(sizeof gTable / sizeof gTable[0]); }

int classIndex(const WCHAR* name) {
  for (int i = 0; i < classCount(); ++i) {
    const WCHAR* a = gTable[i].name;
    const WCHAR* b = name;
    while (*a != 0 && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so the characters are equal here
    // only if both names ended together. Looking up OvBrMesh2d therefore passes OvBrMesh at 24,
    // where the terminator meets '2', and returns 25.
    if (*a == *b) return i;
  }
  return -1;
}

// The index is not range-checked, so the -1 of classIndex must not be passed on. A lookup that
// finds nothing leaves the cache null, and the next call tries again.
OvRxClass* classDesc(int index) {
  ClassEntry& entry = gTable[index];
  if (entry.cached == nullptr) entry.cached = registered(entry.name);
  return entry.cached;
}

// Returns the same object, not a copy; only the const is cast away, and ownership does not change.
OvRxObject* castTo(OvRxClass* own, const OvRxObject* object) {
  return object != nullptr && own != nullptr && object->isA() != nullptr && object->isA()->isDerivedFrom(own)
             ? const_cast<OvRxObject*>(object)
             : nullptr;
}

void classInit(int index) {
  ClassEntry& entry = gTable[index];
  if (entry.cached != nullptr) {
    OvRxClass* found = registered(entry.name);
    // Already registered under this descriptor, so a repeated call changes nothing.
    if (found == entry.cached) return;
    if (found != nullptr) ovrx_abort(u"Class mismatch");
  }
  // Reached with an empty cache, or when the cached class is no longer in the dictionary; the
  // stale pointer is then overwritten.
  entry.cached = entry.constructor != nullptr ? newOvRxClass(entry.name, entry.parent, 1, entry.constructor)
                                              : newOvRxClass(entry.name, entry.parent, 0, nullptr);
}

void registerClasses() {
  for (int i = 0; i < classCount(); ++i) classInit(i);
  // Linked once after the loop, when every parent named in the table has been registered.
  ovrxBuildClassHierarchy();
}

void removeClasses() {
  // Backwards, so that derived classes are deleted before their parents.
  for (int i = classCount() - 1; i >= 0; --i) {
    deleteOvRxClass(classDesc(i));
    // Cleared so that a later registration does not compare against a deleted descriptor.
    gTable[i].cached = nullptr;
  }
}

}  // namespace topowalk
