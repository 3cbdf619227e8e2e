// Body clean-up and separation.
#include "kernel/api.h"
#include "kernel/local_ops.h"
#include "solidbridge/bodysubentids.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlcleanup.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modllocalops.h"
#include "solidbridge/modlmakers.h"
#include "solidbridge/modlreport.h"

namespace {
bool reported(outcome& result, bool flag, int line) {
  return modelerReportOutcome(result, nullptr, flag, modlintf::kSourceFile, line);
}

// Cleans each entity that the index finds in its body, the index rebuilt
// after each change.
void cleanEach(BodySubentIds& index, const ENTITY_LIST& entities) {
  for (int i = 0; i < entities.count(); ++i) {
    ENTITY* e = entities[i];
    if (index.subentId(e) == OvDbSubentId::kNull) continue;
    api_clean_entity(e);
    index.clear();
  }
}
}  // namespace

int modelerCountLumps(BODY* body) {
  if (!body) return 0;
  int n = 0;
  for (LUMP* l = body->lump(); l; l = l->next()) ++n;
  return n;
}

Vorn::ErrorStatus modelerSeparateBody(BODY* body, OvArray<void*>& bodies) {
  if (modelerCountLumps(body) < 2) return Vorn::eInvalidInput;
  ENTITY_LIST found;
  outcome result = QVR_TOPT::separate_body(body, found);
  if (!reported(result, true, __LINE__)) return Vorn::eGeneralModelingFailure;
  for (int i = 0; i < found.count(); ++i) bodies.append(found[i]);
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerCleanBody(BODY* body) {
  outcome result = api_clean_body(body);
  return reported(result, true, __LINE__) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerCleanEntities(const Darray& entities) {
  const int n = entities.count();
  if (n == 0) return Vorn::eOK;
  BODY* top = modelerGetTopBody(static_cast<ENTITY*>(entities[0]));
  if (!top) return Vorn::eNullObjectPointer;
  ENTITY_LIST vertices, edges, faces;
  for (int i = 0; i < n; ++i) {
    auto* e = static_cast<ENTITY*>(entities[i]);
    if (!e) continue;
    if (e->identity(1) == VERTEX_TYPE)
      vertices.add(e);
    else if (e->identity(1) == EDGE_TYPE)
      edges.add(e);
    else if (e->identity(1) == FACE_TYPE)
      faces.add(e);
  }
  if (faces.count() > 0) {
    std::vector<FACE*> list;
    for (int i = 0; i < faces.count(); ++i) list.push_back(static_cast<FACE*>(faces[i]));
    // A failed removal has reported itself; the rest is left as it is.
    if (modelerRemoveFacesFromBody(static_cast<int>(list.size()), list.data()) != Vorn::eOK) return Vorn::eOK;
  }
  BodySubentIds index(top);
  ENTITY_LIST inBody;
  for (int i = 0; i < edges.count(); ++i)
    if (index.subentId(edges[i]) != OvDbSubentId::kNull) inBody.add(edges[i]);
  if (inBody.count() > 0) api_remove_no_merge_attrib(inBody);
  cleanEach(index, inBody);
  cleanEach(index, vertices);
  return Vorn::eOK;
}
