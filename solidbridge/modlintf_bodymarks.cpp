// No-merge marks, display-attribute seeding and small body queries.
#include <memory>
#include <optional>

#include "kernel/api.h"
#include "kernel/curves.h"
#include "kernel/named_attrib.h"
#include "solidbridge/attMaterial.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modlattribs.h"
#include "solidbridge/modlbodymarks.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace {
ENTITY_LIST listOf(const Darray& entities, int count) {
  ENTITY_LIST list;
  for (int i = 0; i < count; ++i) list.add(static_cast<ENTITY*>(entities[i]));
  return list;
}

// Reports a failed no-merge call; 150 then.
Vorn::ErrorStatus noMergeResult(outcome result, const WCHAR* context, int line) {
  return modelerReportOutcome(result, context, true, modlintf::kSourceFile, line) ? Vorn::eOK
                                                                                  : Vorn::eGeneralModelingFailure;
}
}  // namespace

Vorn::ErrorStatus modelerSetNoMergeAttrib(Darray& entities) {
  const int count = entities.length();
  outcome result = kernel_frame(bb_normal, [&] { return api_set_no_merge_attrib(listOf(entities, count)); });
  return noMergeResult(result, u"Cannot set the no merge attrib on the passed in entity list.\n", __LINE__);
}

Vorn::ErrorStatus modelerRemoveNoMergeAttrib(const Darray& entities) {
  const int count = entities.count();
  if (count == 0) return Vorn::eOK;
  outcome result = kernel_frame(bb_normal, [&] { return api_remove_no_merge_attrib(listOf(entities, count)); });
  return noMergeResult(result, nullptr, __LINE__);
}

void modelerSeedEntitiesWithDisplayAttributes(BODY* body, const char* name, int firstValue, OvArray<ENTITY*>& entities,
                                              OvArray<int>& kinds) {
  if (!body || !name || !*name) return;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(body, faces, edges, vertices);
  int value = firstValue;
  auto seed = [&](ENTITY* e, int kind) {
    modelerAttachIntAttribToEntity(e, name, value++);
    entities.append(e);
    kinds.append(kind);
  };
  OvCmColor color;
  for (int i = 0; i < faces.count(); ++i) {
    ENTITY* face = faces[i];
    if (getColor(face, color) == Vorn::eOK) seed(face, 1);
    if (findVorngeomAttrib(face, OvBodyMaterial_TYPE)) seed(face, 2);
  }
  for (int i = 0; i < edges.count(); ++i)
    if (getColor(edges[i], color) == Vorn::eOK) seed(edges[i], 1);
}

void modelerBodyRequiresDeviationDependentTessellation(const BODY* body, bool& curvedFaces, bool& freeformEdges) {
  curvedFaces = freeformEdges = false;
  if (!body) return;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(body, faces, edges, vertices);
  for (int i = 0; i < edges.count() && !(curvedFaces && freeformEdges); ++i) {
    auto* edge = static_cast<EDGE*>(edges[i]);
    CURVE* geometry = edge->geometry();
    if (!geometry || is_STRAIGHT(geometry)) continue;
    if (edge->coedge() && is_LOOP(edge->coedge()->owner())) curvedFaces = true;
    if (!is_ELLIPSE(geometry) || static_cast<ELLIPSE*>(geometry)->radius_ratio() != 1.0) freeformEdges = true;
  }
  for (int i = 0; i < faces.count() && !curvedFaces; ++i) {
    SURFACE* surface = static_cast<FACE*>(faces[i])->geometry();
    if (surface && !is_PLANE(surface)) curvedFaces = true;
  }
}

namespace {
// An entity's own geometry is in the coordinates of its body; the kernel's
// face queries answer in model coordinates, as the host's planes are given.
// The body's transform, when it has one, takes the first to the second.
const transf* transformOf(const BODY* body) {
  return body && body->transform() ? &body->transform()->transform() : nullptr;
}
const transf* modelTransform(const ENTITY* entity) {
  const auto* topology = dynamic_cast<const TOPOLOGY*>(entity);
  return transformOf(topology ? topology->owning_body() : nullptr);
}
position inModel(const position& p, const transf* t) { return t ? p * *t : p; }

// Whether the edge's curve lies in the plane: 1 (a straight curve) or 2 with
// the plane's normal. A curve the kernel cannot answer for lies in none.
bool curveLiesIn(const EDGE* edge, const position& end, const plane& onPlane, const transf* toModel) {
  int answer = 0;
  unit_vector normal;
  const outcome asked = kernel_frame(bb_none, [&] { answer = edge->geometry()->equation().planar(end, normal); });
  if (!asked.ok()) return false;
  if (answer == 1) return true;
  if (answer != 2) return false;
  const vector modelNormal = toModel ? vector(normal) * *toModel : vector(normal);
  return biparallel(normalise(modelNormal), onPlane.normal(), get_resnor());
}
}  // namespace

void modelerGetBodyEdgesOnPlane(BODY* body, const OvGePlane* plane, OvArray<EDGE*>& edges) {
  edges.removeAll();
  if (!body) return;
  ENTITY_LIST faces, bodyEdges, vertices;
  body_face_edge_vert(body, faces, bodyEdges, vertices);
  std::optional<Yvk::plane> onPlane;
  if (plane) {
    const OvGePoint3d root = plane->pointOnPlane();
    const OvGeVector3d normal = plane->normal();
    onPlane.emplace(position(root.x, root.y, root.z), unit_vector(normal.x, normal.y, normal.z));
  }
  const transf* toModel = transformOf(body);
  for (int i = 0; i < bodyEdges.count(); ++i) {
    auto* edge = static_cast<EDGE*>(bodyEdges[i]);
    if (!edge->geometry()) continue;
    if (onPlane) {
      const position end = edge->end_pos();
      if (!onPlane->test_point(inModel(edge->start_pos(), toModel)) || !onPlane->test_point(inModel(end, toModel)))
        continue;
      if (!curveLiesIn(edge, end, *onPlane, toModel)) continue;
    }
    edges.append(edge);
  }
}

namespace {
// A point of a face: the centroid of a planar face, the centre of a sphere or
// torus, the middle of a cone's span along its axis, else the centre of the
// face's box or, when the box is empty, a point the kernel finds on it. In
// model coordinates.
bool samplePointOnFace(const FACE* face, position& point) {
  SURFACE* surface = face->geometry();
  if (!surface) return false;
  if (is_PLANE(surface)) {
    double area = 0, accuracy = 0;
    return api_planar_face_pr(face, 0.001, area, point, accuracy).ok();
  }
  const transf* toModel = modelTransform(face);
  if (is_SPHERE(surface)) {
    point = inModel(static_cast<SPHERE*>(surface)->centre(), toModel);
    return true;
  }
  if (is_TORUS(surface)) {
    point = inModel(static_cast<TORUS*>(surface)->centre(), toModel);
    return true;
  }
  if (is_CONE(surface)) {
    const auto* cone = static_cast<CONE*>(surface);
    const position& base = cone->root_point();
    const unit_vector& axis = cone->direction();
    ENTITY_LIST edges, vertices;
    face_edge_vert(face, edges, vertices);
    bool spanned = false;
    double low = 0, high = 0;
    for (int i = 0; i < vertices.count(); ++i) {
      const APOINT* at = static_cast<VERTEX*>(vertices[i])->geometry();
      if (!at) continue;
      const double t = (at->coords() - base) % axis;
      if (!spanned || t < low) low = t;
      if (!spanned || t > high) high = t;
      spanned = true;
    }
    point = inModel(spanned ? base + 0.5 * (low + high) * axis : base, toModel);
    return true;
  }
  const box bounds = get_face_box(face);
  if (!bounds.empty()) {
    const position& lo = bounds.low();
    const position& hi = bounds.high();
    point = position(0.5 * (lo.x() + hi.x()), 0.5 * (lo.y() + hi.y()), 0.5 * (lo.z() + hi.z()));
    return true;
  }
  int found = 0;
  kernel_frame(bb_normal, [&] {
    std::unique_ptr<entity_signature> signature(new entity_signature);
    found = signature->createEntitySignature(face, point, true);
  });
  return found != 0;
}
}  // namespace

Vorn::ErrorStatus modelerGetSamplePointOnEntity(const ENTITY* entity, OvGePoint3d& point) {
  point = OvGePoint3d::kOrigin;
  position found;
  if (is_FACE(entity)) {
    if (!samplePointOnFace(static_cast<const FACE*>(entity), found)) return Vorn::eGeneralModelingFailure;
  } else if (is_EDGE(entity)) {
    found = inModel(static_cast<const EDGE*>(entity)->mid_pos(), modelTransform(entity));
  } else if (is_VERTEX(entity) && static_cast<const VERTEX*>(entity)->geometry()) {
    found = inModel(static_cast<const VERTEX*>(entity)->geometry()->coords(), modelTransform(entity));
  } else {
    return Vorn::eGeneralModelingFailure;
  }
  point.set(found.x(), found.y(), found.z());
  return Vorn::eOK;
}
