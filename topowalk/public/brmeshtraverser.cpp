// The public mesh traversers over their implementation.
#include "topowalk/public/brmeshtraverser.h"

#include <new>
#include <type_traits>

#include "topowalk/imp/brimpmesh.h"
#include "topowalk/imp/imp_clone.h"

using namespace topowalk;

namespace {

// Walks the elements of a surface mesh, or the nodes of one element, by keeping a mesh record and
// integer positions in a shared kind of implementation. A set call checks its argument and then
// binds the mesh record, a base index and a current position; the get calls validate that state
// and build a fresh public object from it. For the element walk the base is 0 and the current
// position is the element index. For the node walk the base is the element index and the current
// position counts from that element's first node. Failures travel as integer statuses, which st
// turns into the public enumeration.
OvBr::ErrorStatus st(int status) { return static_cast<OvBr::ErrorStatus>(status); }

// The record of an element or node argument: 123 without implementation, 3
// without record, 3021 for a null one, 3 when it does not validate.
template <class R, class T>
int argumentRecord(const T& object, R*& record) {
  // Cleared first, so a caller sees a null record after any failure.
  record = nullptr;
  if (object.imp() == nullptr) return OvBr::eMissingImplementation;
  // The cast picks the implementation holding records of type R, so an implementation over another
  // record type counts as missing.
  auto* own = dynamic_cast<const OvBrImpMeshOver<R>*>(object.imp());
  if (own == nullptr) return OvBr::eMissingImplementation;
  if (own->data == nullptr) return OvBr::eInvalidInput;
  // The null test comes before validation so that a null object gets its own status instead of the
  // general invalid-input one.
  if (own->data->isNull()) return OvBr::eNullObject;
  if (own->data->validate() != 0) return OvBr::eInvalidInput;
  // The pointer is borrowed from the argument's implementation; no reference is added here.
  record = own->data;
  return OvBr::eOk;
}

// A new element (node) record of the mesh record at the index, set into the
// public object at the level.
template <class R, class T>
int handOut(OvBrMesh2dData* mesh, int32_t index, int level, T& target) {
  if (mesh == nullptr || mesh->isNull()) return OvBr::eInvalidInput;
  R* record = new (std::nothrow) R();
  if (record == nullptr) return OvBr::eOutOfMemory;
  // This local reference holds the new record while set runs. It is dropped right after, on
  // success and failure alike, so the record then lives on by whatever reference the target took.
  record->addRef();
  storeRecord(record->mesh2dData, mesh);
  // Decided at compile time: the branch not chosen is never instantiated, which lets one template
  // serve two record types with differently named index fields.
  if constexpr (std::is_same_v<R, OvBrElement2dData>)
    record->elementIndex = index;
  else
    record->nodeIndex = index;
  int s = target.set(record);
  record->removeRef();
  // The level is put on the target after a successful set; after a failed one its level is not
  // touched.
  if (s == 0) {
    const OvBr::ValidationLevel l = static_cast<OvBr::ValidationLevel>(level);
    target.setValidationLevel(&l);
  }
  return s;
}

}  // namespace

// ---- elements of a mesh

OvBrMesh2dElement2dTraverser::OvBrMesh2dElement2dTraverser()
    : OvBrTraverser(new (std::nothrow) OvBrImpMeshTraverser(kMesh2dElement2d)) {}
// The defaulted copy relies on the base constructor, which clones the implementation, so the two
// traversers do not share one.
OvBrMesh2dElement2dTraverser::OvBrMesh2dElement2dTraverser(const OvBrMesh2dElement2dTraverser& source) = default;
OvBrMesh2dElement2dTraverser::~OvBrMesh2dElement2dTraverser() = default;
OvBrMesh2dElement2dTraverser& OvBrMesh2dElement2dTraverser::operator=(const OvBrMesh2dElement2dTraverser& source) {
  OvBrTraverser::operator=(source);
  return *this;
}

// Gives null both when there is no implementation and when it is not a mesh one; the callers
// report either case as eMissingImplementation.
OvBrImpMeshTraverser* OvBrMesh2dElement2dTraverser::mesh() const {
  return dynamic_cast<OvBrImpMeshTraverser*>(imp());
}

OvBr::ErrorStatus OvBrMesh2dElement2dTraverser::setMesh(const OvBrMesh2d& mesh) {
  OvBrImpMeshTraverser* t = this->mesh();
  if (t == nullptr || mesh.imp() == nullptr) return OvBr::eMissingImplementation;
  OvBrMesh2dData* record = nullptr;
  mesh.get(record);
  if (record == nullptr || record->isNull()) return OvBr::eInvalidInput;
  // Base 0 and position 0 start the walk at the mesh's first element, under the validation level
  // of the mesh object.
  t->bind(record, 0, 0, mesh.imp()->validationLevel);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrMesh2dElement2dTraverser::setMeshAndElement(const OvBrElement2d& element) {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  OvBrElement2dData* record = nullptr;
  if (int s = argumentRecord(element, record); s != 0) return st(s);
  // The mesh comes from the element's own record, so no earlier setMesh is needed; the walk starts
  // at that element's index instead of 0.
  t->bind(record->mesh2dData, 0, record->elementIndex, element.imp()->validationLevel);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrMesh2dElement2dTraverser::setElement(const OvBrElement2d& element) {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  // The traverser must already be bound to a valid mesh, because the element is compared with that
  // mesh below.
  if (int s = t->validate(); s != 0) return st(s);
  OvBrElement2dData* record = nullptr;
  if (int s = argumentRecord(element, record); s != 0) return st(s);
  // Mesh records are compared by pointer: an element reached through another record is refused,
  // and the position stays as it was.
  if (record->mesh2dData != t->mesh2dData) return OvBr::eInvalidInput;
  t->current = record->elementIndex;
  // The start mark is reset together with the position, so no mark from the earlier walk remains.
  t->startMark = -1;
  t->validationLevel = element.imp()->validationLevel;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrMesh2dElement2dTraverser::getMesh(OvBrMesh2d& mesh) const {
  OvBrImpMeshTraverser* t = this->mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // The level is copied after set has succeeded, so the mesh handed out is checked under the same
  // level as this traverser.
  if (OvBr::ErrorStatus s = mesh.set(t->mesh2dData); s != OvBr::eOk) return s;
  const OvBr::ValidationLevel level = static_cast<OvBr::ValidationLevel>(t->validationLevel);
  return mesh.setValidationLevel(&level);
}

OvBr::ErrorStatus OvBrMesh2dElement2dTraverser::getElement(OvBrElement2d& element) const {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // In the element walk the current position is itself the element index, so it needs no
  // conversion.
  return st(handOut<OvBrElement2dData>(t->mesh2dData, t->current, t->validationLevel, element));
}

// ---- nodes of an element

OvBrElement2dNodeTraverser::OvBrElement2dNodeTraverser()
    : OvBrTraverser(new (std::nothrow) OvBrImpMeshTraverser(kElement2dNode)) {}
OvBrElement2dNodeTraverser::OvBrElement2dNodeTraverser(const OvBrElement2dNodeTraverser& source) = default;
OvBrElement2dNodeTraverser::~OvBrElement2dNodeTraverser() = default;
OvBrElement2dNodeTraverser& OvBrElement2dNodeTraverser::operator=(const OvBrElement2dNodeTraverser& source) {
  OvBrTraverser::operator=(source);
  return *this;
}

// Same contract as the element traverser's accessor: null stands for a missing or foreign
// implementation.
OvBrImpMeshTraverser* OvBrElement2dNodeTraverser::mesh() const { return dynamic_cast<OvBrImpMeshTraverser*>(imp()); }

OvBr::ErrorStatus OvBrElement2dNodeTraverser::setElement(const OvBrElement2d& element) {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  OvBrElement2dData* record = nullptr;
  if (int s = argumentRecord(element, record); s != 0) return st(s);
  // Here the element index becomes the base and the walk starts at position 0, the element's first
  // node.
  t->bind(record->mesh2dData, record->elementIndex, 0, element.imp()->validationLevel);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::setElement(const OvBrMesh2dElement2dTraverser& elements) {
  OvBrElement2d element;
  // Passing through a temporary element also carries over the other traverser's validation level,
  // since getElement puts it on the element and the overload below reads it back. If getElement
  // fails, this traverser is left unchanged.
  if (OvBr::ErrorStatus s = elements.getElement(element); s != OvBr::eOk) return s;
  return setElement(element);
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::setNode(const OvBrNode& node) {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  OvBrNodeData* record = nullptr;
  if (int s = argumentRecord(node, record); s != 0) return st(s);
  // An element's nodes occupy consecutive indices, so subtracting the first one gives the position
  // within the element. With a first node of 12 and a count of 4, node 14 becomes position 2,
  // while node 16 becomes 4 and is refused below.
  const int32_t position = record->nodeIndex - elementFirstNode(t->mesh2dData, t->base);
  // The range test means something only within one mesh, so the mesh records must match as well. A
  // node of a neighbouring element falls outside the range.
  if (record->mesh2dData != t->mesh2dData || position < 0 || position >= t->count) return OvBr::eInvalidInput;
  t->current = position;
  t->startMark = -1;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::getElement(OvBrElement2d& element) const {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // The base, not the current position, names the element here, so the result stays the same while
  // the walk moves over its nodes.
  return st(handOut<OvBrElement2dData>(t->mesh2dData, t->base, t->validationLevel, element));
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::getNode(OvBrNode& node) const {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // The reverse of the conversion in setNode: first node 12 and position 2 give mesh node 14.
  const int32_t index = elementFirstNode(t->mesh2dData, t->base) + t->current;
  return st(handOut<OvBrNodeData>(t->mesh2dData, index, t->validationLevel, node));
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::getSurfaceNormal(OvGeVector3d& normal) const {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // Normals are stored under the mesh-wide node index, the one getNode hands out, and not under
  // the position within the element.
  normal = t->mesh2dData->normals[elementFirstNode(t->mesh2dData, t->base) + t->current];
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrElement2dNodeTraverser::getParamPoint(OvGePoint2d& point) const {
  OvBrImpMeshTraverser* t = mesh();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // Parameter points use the same mesh-wide index as the normals, so the point and the normal read
  // at one position belong to the same node.
  point = t->mesh2dData->paramPoints[elementFirstNode(t->mesh2dData, t->base) + t->current];
  return OvBr::eOk;
}
