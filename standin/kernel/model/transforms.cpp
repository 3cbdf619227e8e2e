// Body transforms, copies, deletion and the entity-list queries.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

void attach_restored_attrib(ATTRIB* a);  // attrib.cpp

namespace {
BODY* body_of(ENTITY* e) {
  if (is_BODY(e)) return static_cast<BODY*>(e);
  if (auto* t = dynamic_cast<TOPOLOGY*>(e)) return t->owning_body();
  return nullptr;
}

// A one-edge wire body reached through its edge.
bool single_edge_wire_body(const BODY* b) {
  const BODY_REP& r = rep_of(b);
  return !b->lump() && r.edges.size() == 1 && r.edges[0];
}

bool single_face_sheet(const BODY* b) {
  const BODY_REP& r = rep_of(b);
  return r.faces.size() == 1 && r.faces[0] && r.wires.empty();
}

// Tells every attribute of the body and its graph about a transform.
void notify_transform(BODY* body, const transf& t) {
  ENTITY_LIST all;
  body->copy_scan(all, SCAN_COPY);
  all.add(body);
  for (int i = 0; i < all.count(); ++i)
    if (auto* a = dynamic_cast<ATTRIB*>(all[i]); a && !a->is_lost()) a->trans_owner(t);
}

// The body's shape moved by t, with the entities following their images.
void transform_geometry(BODY* body, const transf& t) {
  const TopoDS_Shape& shape = rep_of(body).shape;
  if (shape.IsNull() || t.identity()) return;
  body_builder::surfaces_follow_moves follow;
  sync_operation(body, shape, [&] { return BRepBuilderAPI_Transform(shape, to_occ(t), Standard_True); });
}
}  // namespace

// Brings a body's transform into its geometry (booleans work in model space).
void fold_body_transform(BODY* body) {
  TRANSFORM* t = body->transform();
  if (!t) return;
  note_body_change(body);
  transf value = t->transform();
  body_builder::set_transform(body, nullptr);
  entity_store::destroy(t);
  transform_geometry(body, value);
}

outcome api_apply_transf(ENTITY* entity, const transf& t) {
  return api_call("api_apply_transf", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    BODY* body = body_of(entity);
    if (!body || (!is_BODY(entity) && !single_edge_wire_body(body))) raise_api_error(3);
    note_body_change(body);
    if (TRANSFORM* old = body->transform())
      old->set_transform(old->transform() * t);
    else
      body_builder::set_transform(body, new TRANSFORM(t));
    notify_transform(body, t);
  });
}

outcome api_change_body_trans(BODY* body, TRANSFORM* new_transform, bool negate) {
  return api_call("api_change_body_trans", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    transf target = new_transform ? new_transform->transform() : transf();
    if (negate) target = target.inverse();
    fold_body_transform(body);
    // Geometry in model space; bring it into the new body space.
    transform_geometry(body, target.inverse());
    if (new_transform) body_builder::set_transform(body, new TRANSFORM(target));
  });
}

// --- copy ------------------------------------------------------------------------

namespace {
// Hands back hidden edges and face sides of the source, slot for slot
// (a copy keeps the sub-shape order).
class copy_claims : public graph_claims {
 public:
  explicit copy_claims(const graph_state& src) : src_(src) {}
  int hidden(int i) override { return i < (int)src_.edges.size() ? (src_.edges[i] ? 0 : 1) : -1; }

 private:
  const graph_state& src_;
};

// The attributes of a body and its graph that a deep copy cannot take.
bool has_shallow_attrib(const ENTITY_LIST& scan) {
  for (int i = 0; i < scan.count(); ++i)
    if (auto* a = dynamic_cast<ATTRIB*>(scan[i]); a && !a->is_lost() && !a->is_deepcopyable()) return true;
  return false;
}

// A copy of the body and its attributes. The geometry is never shared with
// the source; a deep copy also leaves out attributes that are not
// deep-copyable (the caller has refused them or asked to skip them).
BODY* copy_body(BODY* src, bool deep = false) {
  const BODY_REP& from = rep_of(src);
  TopoDS_Shape shape = occt_guard([&] {
    if (from.shape.IsNull()) return TopoDS_Shape();
    BRepBuilderAPI_Copy op(from.shape, Standard_True, Standard_False);
    return op.Shape();
  });
  BODY* copy = new BODY;
  BODY_REP& to = rep_of(copy);
  to.hide_fresh_seams = from.hide_fresh_seams;
  copy_claims claims(from);
  std::vector<ENTITY*> dropped;
  body_builder::build(copy, shape, claims, dropped);
  if (src->transform()) body_builder::set_transform(copy, new TRANSFORM(src->transform()->transform()));
  for (size_t i = 0; i < from.faces.size() && i < to.faces.size(); ++i)
    if (from.faces[i] && to.faces[i]) to.faces[i]->set_sides(from.faces[i]->sides(), from.faces[i]->cont());

  // Entity i of the source scan corresponds to entity i of the copy's scan.
  ENTITY_LIST src_list, copy_list;
  src_list.add(src);
  src->copy_scan(src_list, SCAN_COPY);
  copy_list.add(copy);
  copy->copy_scan(copy_list, SCAN_COPY);
  std::vector<ENTITY*> map(src_list.count(), nullptr);
  for (int i = 0; i < src_list.count() && i < copy_list.count(); ++i)
    if (!dynamic_cast<ATTRIB*>(src_list[i])) map[i] = copy_list[i];
  std::vector<std::pair<ATTRIB*, ATTRIB*>> copies;
  for (int i = 0; i < src_list.count(); ++i) {
    auto* a = dynamic_cast<ATTRIB*>(src_list[i]);
    if (!a || a->is_lost() || !a->copyable() || (deep && !a->is_deepcopyable())) continue;
    ATTRIB* c = a->copy_data(src_list, deep, SCAN_COPY);
    if (!c) continue;
    map[i] = c;
    copies.emplace_back(a, c);
  }
  pointer_array array(map.data(), static_cast<int>(map.size()));
  for (auto& [a, c] : copies) {
    c->fix_pointers(array, SCAN_COPY);
    attach_restored_attrib(c);
  }
  for (auto& [a, c] : copies) {
    if (c->owner())
      a->copy_owner(c->owner());
    else
      c->lose();  // its owner was not copied
  }
  return copy;
}

// The edge of a one-edge wire body over a copy of the edge's sub-shape.
EDGE* copy_edge(EDGE* edge) {
  const BODY_REP& r = rep_of(edge->owning_body());
  TopoDS_Edge copied = occt_guard([&] {
    BRepBuilderAPI_Copy op(r.edge_map(body_builder::slot_of(edge) + 1), Standard_True, Standard_False);
    return TopoDS::Edge(op.Shape());
  });
  return make_edge_wire_body(copied);
}

// The face of a one-face sheet over a copy of the face as its body's shape
// holds it (with its orientation there), in model coordinates.
FACE* copy_face(FACE* face) {
  const BODY_REP& r = rep_of(face->owning_body());
  TopoDS_Shape shape = occt_guard([&] {
    TopoDS_Shape f = bound_shape(face);
    for (TopExp_Explorer x(r.shape, TopAbs_FACE); x.More(); x.Next())
      if (x.Current().IsSame(f)) {
        f = x.Current();
        break;
      }
    BRep_Builder b;
    TopoDS_Shell shell;
    b.MakeShell(shell);
    b.Add(shell, BRepBuilderAPI_Copy(model_shape(face->owning_body(), f), Standard_True, Standard_False).Shape());
    TopoDS_Compound c;
    b.MakeCompound(c);
    b.Add(c, shell);
    return TopoDS_Shape(c);
  });
  BODY* sheet = make_body(shape, false);
  FACE* copy = rep_of(sheet).faces[0];
  copy->set_sides(face->sides(), face->cont());
  return copy;
}

// A body's copy, an edge's as the edge of a one-edge wire body, a face's as
// the face of a one-face sheet (a plain copy only).
ENTITY* copy_of(ENTITY* entity, bool deep) {
  if (is_BODY(entity)) return copy_body(static_cast<BODY*>(entity), deep);
  if (!deep && is_FACE(entity) && static_cast<FACE*>(entity)->owning_body())
    return copy_face(static_cast<FACE*>(entity));
  if (!is_EDGE(entity) || !static_cast<EDGE*>(entity)->owning_body()) raise_topology_error(7);
  return copy_edge(static_cast<EDGE*>(entity));
}
}  // namespace

outcome QVR_COPY::copy_body(BODY* body, BODY*& copy) {
  copy = nullptr;
  return api_call("copy_body", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    copy = ::copy_body(body);
  });
}

outcome QVR_COPY::copy_edge(EDGE* edge, EDGE*& copy) {
  copy = nullptr;
  return api_call("copy_edge", bb_normal, [&] {
    if (!edge) raise_api_error(1);
    if (!is_EDGE(edge) || !edge->owning_body()) raise_api_error(2);
    copy = ::copy_edge(edge);
  });
}

outcome api_copy_entity(ENTITY* entity, ENTITY*& copy) {
  copy = nullptr;
  return api_call("api_copy_entity", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    copy = copy_of(entity, false);
  });
}

outcome api_deep_copy_entity(ENTITY* entity, ENTITY*& copy, bool dpcpy_skip) {
  copy = nullptr;
  return api_call("api_deep_copy_entity", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    // Only a body's copy takes attributes; an edge's copy has none to refuse.
    if (is_BODY(entity) && !dpcpy_skip) {
      ENTITY_LIST scan;
      entity->copy_scan(scan, SCAN_COPY);
      if (has_shallow_attrib(scan)) raise_topology_error(10);
    }
    copy = copy_of(entity, true);
  });
}

// --- deletion and queries -----------------------------------------------------------

outcome api_del_entity(ENTITY* entity) {
  return api_call("api_del_entity", bb_normal, [&] {
    if (!entity) raise_api_error(1);
    if (is_BODY(entity) || is_ATTRIB(entity)) {
      entity->lose();
      return;
    }
    BODY* b = body_of(entity);
    if (is_EDGE(entity) && b && single_edge_wire_body(b)) {
      b->lose();
      return;
    }
    if (is_FACE(entity) && b && single_face_sheet(b)) {
      b->lose();
      return;
    }
    raise_topology_error(3);
  });
}

namespace {
template <class F>
outcome query(const char* name, ENTITY* entity, F&& take) {
  return api_call(name, bb_none, [&] {
    if (!entity) raise_api_error(1);
    ENTITY_LIST faces, edges, vertices;
    if (is_BODY(entity)) {
      body_face_edge_vert(static_cast<BODY*>(entity), faces, edges, vertices);
    } else if (is_FACE(entity)) {
      faces.add(entity);
      face_edge_vert(static_cast<FACE*>(entity), edges, vertices);
    } else if (is_EDGE(entity)) {
      auto* e = static_cast<EDGE*>(entity);
      edges.add(e);
      if (e->start()) vertices.add(e->start());
      if (e->end()) vertices.add(e->end());
    } else if (is_VERTEX(entity)) {
      vertices.add(entity);
    } else {
      raise_api_error(2);
    }
    take(faces, edges, vertices);
  });
}
}  // namespace

outcome api_get_faces(ENTITY* entity, ENTITY_LIST& out) {
  return query("api_get_faces", entity, [&](auto& f, auto&, auto&) { out.add(f); });
}
outcome api_get_edges(ENTITY* entity, ENTITY_LIST& out) {
  return query("api_get_edges", entity, [&](auto&, auto& e, auto&) { out.add(e); });
}
outcome api_get_vertices(ENTITY* entity, ENTITY_LIST& out) {
  return query("api_get_vertices", entity, [&](auto&, auto&, auto& v) { out.add(v); });
}
