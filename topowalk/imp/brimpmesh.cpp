// Mesh, element, node and mesh-traverser implementations.
#include "topowalk/imp/brimpmesh.h"

#include <memory>
#include <new>

#include "kernel/topology.h"
#include "topowalk/imp/brbind.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"
#include "topowalk/public/brgbl.h"

namespace topowalk {

// Two separately generated meshes count as the same when placement, entity and the numbers of
// nodes and element starts agree; coordinates are not compared.
bool sameMesh(const OvBrMesh2dData* a, const OvBrMesh2dData* b) {
  if (a == nullptr || b == nullptr || a->isNull() || b->isNull()) return false;
  const OvBrBrepData* x = a->brepData;
  const OvBrBrepData* y = b->brepData;
  return !x->isNull() && !y->isNull() && x->insertData->samePlacement(y->insertData) && x->entity == y->entity &&
         a->points.length() == b->points.length() && a->elementStarts.length() == b->elementStarts.length();
}

// elementStarts has one closing entry beyond the last element: 0, 4, 7 describes two elements,
// with nodes 0 to 3 and 4 to 6.
int elementCount(const OvBrMesh2dData* mesh) {
  return mesh != nullptr && mesh->elementStarts.length() > 0 ? mesh->elementStarts.length() - 1 : 0;
}

int32_t elementFirstNode(const OvBrMesh2dData* mesh, int element) {
  // An index out of range gives 0, which is also the first node of element 0, so callers have to
  // check the element beforehand.
  return element >= 0 && element < elementCount(mesh) ? mesh->elementStarts[element] : 0;
}

int elementNodeCount(const OvBrMesh2dData* mesh, int element) {
  if (element < 0 || element >= elementCount(mesh)) return 0;
  // With starts 0, 4, 7 element 1 has 7 - 4 = 3 nodes. The closing entry makes this work for the
  // last element too.
  return mesh->elementStarts[element + 1] - mesh->elementStarts[element];
}

}  // namespace topowalk

using namespace topowalk;

namespace {

// A new entity of the kind bound to the kernel entity in the mesh's
// placement at the level.
int bindNew(unsigned kind, ENTITY* target, const OvBrMesh2dData* mesh, int level, OvBrEntity*& entity) {
  // The unique_ptr frees the new entity on each early return; the caller's pointer is written only
  // once the binding has succeeded.
  std::unique_ptr<OvBrEntity> made(newEntityOfKind(kind));
  if (made == nullptr || made->imp() == nullptr) return OvBr::eOutOfMemory;
  if (int s = bindEntity(made.get(), target, mesh->brepData->insertData, level); s != 0) return s;
  entity = made.release();
  return OvBr::eOk;
}

// A node's point in the kernel's model space (without the block inserts).
position modelPoint(const OvBrMesh2dData* mesh, const OvGePoint3d& p) {
  // Node points are held in the outermost space, so the inverse of the block transform leads back
  // to the kernel's. For a mesh bound without a path that transform is the identity and nothing is
  // inverted.
  OvGePoint3d q = p;
  const OvGeMatrix3d& t = mesh->brepData->insertData->insertTransform();
  if (!t.isEqualTo(OvGeMatrix3d::kIdentity)) q.transformBy(t.inverse());
  return position(q.x, q.y, q.z);
}

}  // namespace

// ---- mesh entities

OvBrImpMeshEntity::~OvBrImpMeshEntity() = default;

bool OvBrImpMeshEntity::isNull() const { return record() == nullptr || record()->isNull(); }

// A level other than 0 skips the walk down to the host's change counter, but a null record still
// fails.
int OvBrImpMeshEntity::validate() const {
  if (isNull()) return OvBr::eNullObject;
  return validationLevel != 0 ? OvBr::eOk : record()->validate();
}

bool OvBrImpMeshEntity::brepChanged() const { return !isNull() && mesh()->brepData->brepChanged(); }

bool OvBrImpMesh2d::isEqual(const OvBrImpMeshEntity* other) const {
  return other != nullptr && other->kind == kind && sameMesh(data, other->mesh());
}

OvBrImpMeshEntity* OvBrImpMesh2d::clone() const { return new (std::nothrow) OvBrImpMesh2d(*this); }

int OvBrImpMesh2d::getEntityAssociated(OvBrEntity*& entity) const {
  if (int s = validate(); s != 0) return s;
  OvBrBrepData* meshed = data->brepData;
  const unsigned k = acisEntityKind(meshed->entity);
  // Only these four kinds can be handed out as the source of a mesh.
  if (k != kKindBody && k != kKindLump && k != kKindShell && k != kKindFace) return OvBr::eWrongSubentityType;
  std::unique_ptr<OvBrEntity> made(newEntityOfKind(k));
  if (made == nullptr || made->imp() == nullptr) return OvBr::eOutOfMemory;
  if (OvBr::ErrorStatus s = made->set(meshed); s != OvBr::eOk) return s;
  // Set after the binding, so that the mesh's level replaces whatever set() left there.
  made->imp()->validationLevel = validationLevel;
  entity = made.release();
  return OvBr::eOk;
}

bool OvBrImpElement2d::isEqual(const OvBrImpMeshEntity* other) const {
  // The cast gives null for a null argument and for another class, so both compare unequal.
  auto* o = dynamic_cast<const OvBrImpElement2d*>(other);
  return o != nullptr && !isNull() && !o->isNull() && sameMesh(mesh(), o->mesh()) &&
         data->elementIndex == o->data->elementIndex;
}

OvBrImpMeshEntity* OvBrImpElement2d::clone() const { return new (std::nothrow) OvBrImpElement2d(*this); }

int OvBrImpElement2d::getEntityAssociated(OvBrEntity*& entity) const {
  if (int s = validate(); s != 0) return s;
  const OvBrMesh2dData* m = mesh();
  // Has to precede elementFirstNode, whose 0 for a bad index would otherwise pick the face of
  // element 0.
  if (elementNodeCount(m, data->elementIndex) <= 0) return OvBr::eInvalidInput;
  // The face of the element's first node stands for the whole element.
  ENTITY* face = m->faces[elementFirstNode(m, data->elementIndex)];
  if (acisEntityKind(face) != kKindFace) return OvBr::eWrongSubentityType;
  return bindNew(kKindFace, face, m, validationLevel, entity);
}

bool OvBrImpNode::isEqual(const OvBrImpMeshEntity* other) const {
  auto* o = dynamic_cast<const OvBrImpNode*>(other);
  if (o == nullptr || isNull() || o->isNull() || !sameMesh(mesh(), o->mesh())) return false;
  const int n = mesh()->points.length();
  const int i = data->nodeIndex, j = o->data->nodeIndex;
  // Nodes are compared by position, not by index: neighbouring elements each store their own node
  // for a shared corner, so nodes 3 and 4 may well be equal.
  return i >= 0 && i < n && j >= 0 && j < n && mesh()->points[i].isEqualTo(o->mesh()->points[j]);
}

OvBrImpMeshEntity* OvBrImpNode::clone() const { return new (std::nothrow) OvBrImpNode(*this); }

// Finds the most specific entity under the node: the edge or vertex if the point lies on the
// face's boundary, otherwise the face itself.
int OvBrImpNode::getEntityAssociated(OvBrEntity*& entity) const {
  if (int s = validate(); s != 0) return s;
  const OvBrMesh2dData* m = mesh();
  const int i = data->nodeIndex;
  if (i < 0 || i >= m->faces.length()) return OvBr::eInvalidInput;
  ENTITY* face = m->faces[i];
  if (acisEntityKind(face) != kKindFace) return OvBr::eWrongSubentityType;
  // The kernel queries below work in model space, so the stored point cannot be passed to them
  // directly.
  const position p = modelPoint(m, m->points[i]);
  int relation = kRelationUnknown;
  if (acisPointRelation(face, p, relation) == 0 && relation == kRelationBoundary) {
    ENTITY* on = acisFaceBoundaryEntity(static_cast<FACE*>(face), p);
    const unsigned k = acisEntityKind(on);
    // If the lookup gives back the face or another kind, or the relation query failed, the node
    // falls through to the face below.
    if (on != face && (k == kKindEdge || k == kKindVertex)) return bindNew(k, on, m, validationLevel, entity);
  }
  return bindNew(kKindFace, face, m, validationLevel, entity);
}

// ---- mesh traversers

OvBrImpMeshTraverser::OvBrImpMeshTraverser(const OvBrImpMeshTraverser& other)
    : OvBrImpTraverser(other.kind),
      base(other.base),
      current(other.current),
      startMark(other.startMark),
      count(other.count) {
  // The copy takes over current and startMark as well, so a clone goes on from the same point of
  // the walk.
  validationLevel = other.validationLevel;
  storeRecord(mesh2dData, other.mesh2dData);
}

OvBrImpMeshTraverser::~OvBrImpMeshTraverser() { storeRecord<OvBrMesh2dData>(mesh2dData, nullptr); }

bool OvBrImpMeshTraverser::isEqual(const OvBrImpTraverser* other) const {
  auto* o = dynamic_cast<const OvBrImpMeshTraverser*>(other);
  // startMark is left out: a traverser that has not moved equals one that has gone full circle to
  // the same position.
  return o != nullptr && !isNull() && !o->isNull() && o->kind == kind && sameMesh(mesh2dData, o->mesh2dData) &&
         o->base == base && o->current == current;
}

OvBrImpTraverser* OvBrImpMeshTraverser::clone() const { return new (std::nothrow) OvBrImpMeshTraverser(*this); }

int OvBrImpMeshTraverser::validate() const { return isNull() ? OvBr::eNullObject : OvBr::eOk; }

// A count of 0 makes the traverser null. Binding to an element out of range ends here, and done()
// is then true from the start.
bool OvBrImpMeshTraverser::isNull() const { return mesh2dData == nullptr || mesh2dData->isNull() || count == 0; }

int OvBrImpMeshTraverser::getData(OvBrTraverserData*& data) const {
  data = nullptr;
  return OvBr::eNotApplicable;
}

// startMark is -1 until the first next(), so a fresh traverser is not done although it stands on
// its starting position.
bool OvBrImpMeshTraverser::done() const { return isNull() || current == startMark; }

int OvBrImpMeshTraverser::next() {
  if (int s = validate(); s != 0) return s;
  // The first step records where the walk began, which lets it start anywhere and wrap round. With
  // count 3 and start 1, current goes 2, 0, 1 and done() turns true after three steps; with count
  // 1 it does so after one.
  if (startMark < 0) startMark = current;
  if (++current >= count) current = 0;
  return OvBr::eOk;
}

int OvBrImpMeshTraverser::restart() {
  if (int s = validate(); s != 0) return s;
  // Before the first step there is no mark and current is still the start. Clearing the mark
  // afterwards makes done() false again.
  if (startMark >= 0) current = startMark;
  startMark = -1;
  return OvBr::eOk;
}

bool OvBrImpMeshTraverser::brepChanged() const { return !isNull() && mesh2dData->brepData->brepChanged(); }

// One class serves both walks: the kind decides whether count is the mesh's elements or the nodes
// of one element, which base remembers. position has to lie between 0 and count - 1, because the
// walk ends only when it comes back to it.
void OvBrImpMeshTraverser::bind(OvBrMesh2dData* record, int32_t element, int32_t position, int level) {
  storeRecord(mesh2dData, record);
  base = element;
  count = kind == kMesh2dElement2d ? elementCount(record) : elementNodeCount(record, element);
  current = position;
  startMark = -1;
  validationLevel = level;
}
