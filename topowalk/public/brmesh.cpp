// The public meshes, elements and nodes over their implementation.
#include "topowalk/public/brmesh.h"

#include <cmath>
#include <new>

#include "topowalk/imp/brimpentity.h"
#include "topowalk/imp/brimpmesh.h"
#include "topowalk/imp/brimpmeshcontrol.h"
#include "topowalk/imp/host_access.h"
#include "topowalk/imp/imp_clone.h"
#include "topowalk/kernelside/acis_mesh.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"

using namespace topowalk;

namespace {

OvBr::ErrorStatus st(int status) { return static_cast<OvBr::ErrorStatus>(status); }

// The implementation of type I behind a public object (null when it has
// another or none).
template <class I>
I* impAs(OvBrImpMeshEntity* imp) {
  // dynamic_cast turns a null pointer into null as well, so one test in the callers covers both a
  // missing and a mismatched implementation.
  return dynamic_cast<I*>(imp);
}

// Stores a record into the implementation: 123 without one, 3 for a missing
// or null record; the level becomes 1 for a body without host object.
template <class I, class R>
OvBr::ErrorStatus setRecord(OvBrImpMeshEntity* imp, R* record) {
  I* own = impAs<I>(imp);
  if (own == nullptr) return OvBr::eMissingImplementation;
  if (record == nullptr || record->isNull()) return OvBr::eInvalidInput;
  // The record must be stored before mesh() is called below, because the mesh is reached through
  // the implementation's current record.
  storeRecord(own->data, record);
  OvBrMesh2dData* mesh = own->mesh();
  own->validationLevel = mesh->brepData->insertData->dbData->brepId().isNull() ? 1 : 0;
  return OvBr::eOk;
}

// Clears the argument first, so each failure leaves the caller with null. The pointer handed back
// is the one the object holds, without an extra count.
template <class I, class R>
OvBr::ErrorStatus getRecord(const OvBrImpMeshEntity* imp, R*& record) {
  record = nullptr;
  auto* own = dynamic_cast<const I*>(imp);
  if (own == nullptr) return OvBr::eMissingImplementation;
  if (own->isNull()) return OvBr::eNullObject;
  record = own->data;
  return OvBr::eOk;
}

// Flattens a control into the plain values the mesher takes. Without a control the defaults of
// MeshControlValues stand; aspect ratio and element shape are filled in just when the control is a
// 2D one.
MeshControlValues valuesOf(const OvBrImpMeshControl* control) {
  MeshControlValues v;
  if (control == nullptr) return v;
  v.maxSubdivisions = control->maxSubdivisions;
  v.maxNodeSpacing = control->maxNodeSpacing;
  v.angTol = control->angTol;
  v.distTol = control->distTol;
  if (auto* c2 = dynamic_cast<const OvBrImpMesh2dControl*>(control)) {
    v.maxAspectRatio = c2->maxAspectRatio;
    v.elementShape = c2->elementShape;
  }
  return v;
}

}  // namespace

// ---- the base

OvBrMeshEntity::OvBrMeshEntity(OvBrImpMeshEntity* imp) : mImp(imp) {}

// clone() is called on the implementation itself, so the abstract base can copy meshes, elements
// and nodes alike without knowing which it holds.
OvBrMeshEntity::OvBrMeshEntity(const OvBrMeshEntity& source)
    : OvRxObject(source), mImp(source.mImp != nullptr ? source.mImp->clone() : nullptr) {}

OvBrMeshEntity::~OvBrMeshEntity() { delete mImp; }

OvBrMeshEntity& OvBrMeshEntity::operator=(const OvBrMeshEntity& source) {
  // A null source is ignored, so assignment cannot be used to empty an object.
  if (&source != this && !source.isNull()) replaceByClone(mImp, source.mImp);
  return *this;
}

// Both sides must be bound before the implementations are compared; two null objects are therefore
// unequal.
bool OvBrMeshEntity::isEqualTo(const OvRxObject* other) const {
  const OvBrMeshEntity* o = OvBrMeshEntity::cast(other);
  return o != nullptr && !isNull() && !o->isNull() && mImp->isEqual(o->mImp);
}

bool OvBrMeshEntity::isNull() const { return mImp == nullptr || mImp->isNull(); }

bool OvBrMeshEntity::brepChanged() const { return mImp == nullptr || mImp->brepChanged(); }

OvBr::ErrorStatus OvBrMeshEntity::setValidationLevel(const OvBr::ValidationLevel* level) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // Passing null restores 0, full validation.
  mImp->validationLevel = level != nullptr ? *level : 0;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrMeshEntity::getValidationLevel(OvBr::ValidationLevel& level) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  level = static_cast<OvBr::ValidationLevel>(mImp->validationLevel);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrMeshEntity::getEntityAssociated(OvBrEntity*& entity) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->getEntityAssociated(entity));
}

// ---- abstract levels

OvBrMesh::OvBrMesh(OvBrImpMeshEntity* imp) : OvBrMeshEntity(imp) {}
// The defaulted copy runs the OvBrMeshEntity copy constructor, which does the cloning. The derived
// levels add no data of their own, so nothing else has to be copied.
OvBrMesh::OvBrMesh(const OvBrMesh& source) = default;
OvBrMesh::~OvBrMesh() = default;
// Assignment is forwarded level by level up to OvBrMeshEntity, where the implementation is
// replaced.
OvBrMesh& OvBrMesh::operator=(const OvBrMesh& source) {
  OvBrMeshEntity::operator=(source);
  return *this;
}

OvBrElement::OvBrElement(OvBrImpMeshEntity* imp) : OvBrMeshEntity(imp) {}
OvBrElement::OvBrElement(const OvBrElement& source) = default;
OvBrElement::~OvBrElement() = default;
OvBrElement& OvBrElement::operator=(const OvBrElement& source) {
  OvBrMeshEntity::operator=(source);
  return *this;
}

// ---- the mesh

OvBrMesh2d::OvBrMesh2d() : OvBrMesh(new (std::nothrow) OvBrImpMesh2d()) {}
OvBrMesh2d::OvBrMesh2d(const OvBrMesh2d& source) = default;
OvBrMesh2d::~OvBrMesh2d() = default;
OvBrMesh2d& OvBrMesh2d::operator=(const OvBrMesh2d& source) {
  OvBrMesh::operator=(source);
  return *this;
}

// The explicit template argument fixes which implementation type is accepted; the record type
// follows from the argument.
OvBr::ErrorStatus OvBrMesh2d::set(OvBrMesh2dData* data) { return setRecord<OvBrImpMesh2d>(mImp, data); }
OvBr::ErrorStatus OvBrMesh2d::get(OvBrMesh2dData*& data) const { return getRecord<OvBrImpMesh2d>(mImp, data); }

// Refusals come before any record is made, so a wrong entity or kind leaves the previous mesh in
// place. Once meshing has been tried, the old record is replaced whatever the outcome.
OvBr::ErrorStatus OvBrMesh2d::generate(const OvBrMesh2dFilter& filter) {
  const MeshControlValues control = valuesOf(filter.second.imp());
  const OvBrEntity* entity = filter.first;
  if (entity == nullptr) return OvBr::eInvalidInput;
  if (entity->imp() == nullptr) return OvBr::eMissingImplementation;
  if (entity->isNull()) return OvBr::eNullObject;
  OvBrBrepData* meshed = entity->imp()->brepData;
  // The record is validated here whatever the entity's validation level is, so a level of 1 does
  // not skip this test.
  if (meshed == nullptr || meshed->validate() != 0) return OvBr::eInvalidInput;
  const unsigned kind = acisEntityKind(meshed->entity);
  // Faces and the kinds that contain them can carry a surface mesh; a loop, edge or vertex is
  // answered with 3013.
  if (kind != kKindBody && kind != kKindLump && kind != kKindShell && kind != kKindFace)
    return OvBr::eUnsuitableTopology;
  auto* own = impAs<OvBrImpMesh2d>(mImp);
  if (own == nullptr) return OvBr::eMissingImplementation;

  OvBrMesh2dData* record = new (std::nothrow) OvBrMesh2dData();
  if (record == nullptr) return OvBr::eOutOfMemory;
  // This count keeps the record alive while it is filled and stored. After storeRecord the
  // implementation has its own, and removeRef gives this one back.
  record->addRef();
  storeRecord(record->brepData, meshed);
  const int meshing = acisGenerateMesh(control, record);
  storeRecord(own->data, record);
  record->removeRef();
  // The level is inherited from the meshed entity, unlike set(), which derives it from the host
  // object.
  own->validationLevel = entity->imp()->validationLevel;

  // Objects bound to the body before the run validate again afterwards.
  int reread = 0;
  OvBrDbData* db = meshed->insertData->dbData;
  // The fresh count goes into the database record that the meshed body's placement refers to, so
  // those sharing it see the update. A body without host object has no count to read.
  if (!db->brepId().isNull()) reread = readChangeCount(db->brepId(), db->changeCount);
  // A meshing failure takes precedence over a failed reread, which is reported just when meshing
  // itself went well.
  if (meshing != 0) return st(meshing);
  if (entity->imp() == nullptr) return OvBr::eMissingImplementation;
  return st(reread);
}

// ---- elements

OvBrElement2d::OvBrElement2d() : OvBrElement(new (std::nothrow) OvBrImpElement2d()) {}
OvBrElement2d::OvBrElement2d(const OvBrElement2d& source) = default;
OvBrElement2d::~OvBrElement2d() = default;
OvBrElement2d& OvBrElement2d::operator=(const OvBrElement2d& source) {
  OvBrElement::operator=(source);
  return *this;
}

OvBr::ErrorStatus OvBrElement2d::set(OvBrElement2dData* data) { return setRecord<OvBrImpElement2d>(mImp, data); }
OvBr::ErrorStatus OvBrElement2d::get(OvBrElement2dData*& data) const {
  return getRecord<OvBrImpElement2d>(mImp, data);
}

// Picks three nodes spread around the element, forms the triangle's unit edges and crosses the
// pair nearest to a right angle, where the result is least sensitive to rounding. Its length is
// the sine of the angle between them: about 0.866 for an equilateral triangle, 1 for a right
// angle.
OvBr::ErrorStatus OvBrElement2d::getNormal(OvGeVector3d& normal) const {
  auto* own = impAs<OvBrImpElement2d>(mImp);
  if (own == nullptr) return OvBr::eMissingImplementation;
  if (int s = own->validate(); s != 0) return st(s);
  const OvBrMesh2dData* mesh = own->mesh();
  const int element = own->data->elementIndex;
  const int n = elementNodeCount(mesh, element);
  if (n <= 2) return OvBr::eMissingGeometry;
  const int32_t first = elementFirstNode(mesh, element);
  // The steps of n/3 spread the picks: a triangle uses nodes 0, 1, 2, a quadrilateral also 0, 1,
  // 2, and a hexagon 0, 2, 4. With n at least 3 the three offsets differ and stay below n.
  const OvGePoint3d p[3] = {mesh->points[first], mesh->points[first + n / 3], mesh->points[first + 2 * n / 3]};
  // Coincident nodes must be caught before normalising, as a zero-length edge has no direction.
  if (p[0].isEqualTo(p[1]) || p[1].isEqualTo(p[2]) || p[2].isEqualTo(p[0])) return OvBr::eMissingGeometry;
  // The edges run head to tail around the triangle, so each consecutive pair gives a cross product
  // on the same side, set by the node order.
  OvGeVector3d e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
  for (OvGeVector3d& v : e) v.normalize();
  double d[3];
  for (int i = 0; i < 3; ++i) {
    // With unit vectors this is the absolute cosine: 0 for perpendicular edges, 1 for parallel
    // ones.
    d[i] = std::fabs(e[i].dotProduct(e[(i + 1) % 3]));
    // One nearly parallel pair is enough to reject the element, even if another pair is well
    // conditioned.
    if (std::fabs(1 - d[i]) < 1e-10) return OvBr::eMissingGeometry;
  }
  int best = 0;
  // For corners (0,0), (1,0), (1,1) the values are 0, 0.707 and 0.707, so the first pair wins and
  // the normal is (0,0,1). On a tie the earlier pair stays.
  for (int i = 1; i < 3; ++i)
    if (d[i] < d[best]) best = i;
  normal = e[best].crossProduct(e[(best + 1) % 3]);
  return OvBr::eOk;
}

// ---- nodes

OvBrNode::OvBrNode() : OvBrMeshEntity(new (std::nothrow) OvBrImpNode()) {}
OvBrNode::OvBrNode(const OvBrNode& source) = default;
OvBrNode::~OvBrNode() = default;
OvBrNode& OvBrNode::operator=(const OvBrNode& source) {
  OvBrMeshEntity::operator=(source);
  return *this;
}

OvBr::ErrorStatus OvBrNode::set(OvBrNodeData* data) { return setRecord<OvBrImpNode>(mImp, data); }
OvBr::ErrorStatus OvBrNode::get(OvBrNodeData*& data) const { return getRecord<OvBrImpNode>(mImp, data); }

// Tests for a null record but does not run validate(), so the point is read as stored in the mesh.
OvBr::ErrorStatus OvBrNode::getPoint(OvGePoint3d& point) const {
  auto* own = impAs<OvBrImpNode>(mImp);
  if (own == nullptr) return OvBr::eMissingImplementation;
  if (own->isNull()) return OvBr::eNullObject;
  const int i = own->data->nodeIndex;
  // The index is checked against the point array of the whole mesh, not against one element's
  // nodes.
  if (i < 0 || i >= own->mesh()->points.length()) return OvBr::eInvalidInput;
  point = own->mesh()->points[i];
  return OvBr::eOk;
}
