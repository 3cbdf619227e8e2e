// The vertices a polyline owns (internal): appending one, putting them into
// the polyline's database beside it, and iterating them. The 2D and 3D
// polylines share these steps; each keeps its own vertex class.
#pragma once

#include <memory>
#include <vector>

#include "host/dbentity.h"
#include "standin/host/db/dbinternal.h"

namespace standin::host::db {

// Every vertex not yet in a database goes into the owner's, owned by it.
template <class Vertex>
void registerOwnedVertices(const OvDbEntity& owner, const std::vector<std::unique_ptr<Vertex>>& vertices) {
  if (owner.database() == nullptr) return;
  for (const auto& vertex : vertices) {
    if (vertex->database() != nullptr) continue;
    OvDbObjectId id;
    if (addObject(owner.database(), vertex.get(), id, false) != Vorn::eOK) continue;
    vertex->close();
    OvDbObjectAccess::setOwner(vertex.get(), owner.objectId());
  }
}

// Appends a vertex that is in no database yet; its id once it is in the owner's.
template <class Vertex>
Vorn::ErrorStatus appendOwnedVertex(OvDbEntity& owner, std::vector<std::unique_ptr<Vertex>>& vertices,
                                    OvDbObjectId& vertexId, Vertex* vertex) {
  vertexId = OvDbObjectId::kNull;
  if (vertex == nullptr) return Vorn::eNullEntityPointer;
  if (vertex->database() != nullptr) return Vorn::eAlreadyInDB;
  Vorn::ErrorStatus status = owner.assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  vertices.emplace_back(vertex);
  registerOwnedVertices(owner, vertices);
  vertexId = vertex->objectId();
  return Vorn::eOK;
}

// The vertices in order, for an iterator over them (registered first).
template <class Vertex>
std::vector<OvDbEntity*> ownedVertexList(const OvDbEntity& owner, const std::vector<std::unique_ptr<Vertex>>& vertices) {
  registerOwnedVertices(owner, vertices);
  std::vector<OvDbEntity*> list;
  for (const auto& vertex : vertices) list.push_back(vertex.get());
  return list;
}

}  // namespace standin::host::db
