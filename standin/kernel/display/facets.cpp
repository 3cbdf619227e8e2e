// Faceter settings kept on bodies and faces, the current mesh manager and
// defaults, meshes attached to entities and the edges around a vertex.
#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/display/facet_run.h"
#include "kernel/api.h"
#include "kernel/faceter.h"

namespace {

// Borrowed, not counted: the caller must keep the manager alive for as long as it is set here.
MESH_MANAGER* g_manager = nullptr;
// This default and the template below each hold one use of their object, taken and released
// through set_default.
REFINEMENT* g_default_refinement = nullptr;
VERTEX_TEMPLATE* g_default_template = nullptr;
// Points at a local of the faceter's loop over faces, whose range_scope resets it to null when the
// face is done or an exception leaves it.
const facet_surface_range* g_range = nullptr;

int ATTRIB_FACET_SETTINGS_TYPE = new_entity_type();

// The refinement and template set on a body or face. Not saved or copied;
// it holds one use of each.
class ATTRIB_FACET_SETTINGS : public ATTRIB {
 public:
  explicit ATTRIB_FACET_SETTINGS(ENTITY* owner) : ATTRIB(owner) {}
  // Levels count down from the root, with 0 meaning the most derived type: 3 is this class and 2
  // is ATTRIB_EYE. Negative levels count up from this class, so -1 is ATTRIB_EYE and -2 becomes
  // ATTRIB's own level 0. Anything above 3 gives -1.
  int identity(int level) const override {
    if (level == 0 || level == 3) return ATTRIB_FACET_SETTINGS_TYPE;
    if (level == 2 || level == -1) return ATTRIB_EYE_TYPE;
    if (level > 3) return -1;
    return ATTRIB::identity(level < 0 ? level + 2 : level);
  }
  const char* type_name() const override { return "facet_settings"; }
  int level() const override { return 3; }
  bool savable() const override { return false; }
  bool copyable() const override { return false; }
  // Public so that the helpers below can take a pointer to either member and share one piece of
  // code for refinements and templates.
  REFINEMENT* refinement = nullptr;
  VERTEX_TEMPLATE* tmpl = nullptr;

 protected:
  // Gives back both uses when the attribute goes. The casts give the nulls a type from which T can
  // be deduced.
  ~ATTRIB_FACET_SETTINGS() override {
    set(refinement, static_cast<REFINEMENT*>(nullptr));
    set(tmpl, static_cast<VERTEX_TEMPLATE*>(nullptr));
  }

 public:
  // Points a slot at a new value and moves the use count with it; null just releases the old one.
  // The new use is taken first and the slot changed before the old use is dropped, so the slot
  // does not point at a deleted object even for a moment.
  template <class T>
  static void set(T*& slot, T* value) {
    if (slot == value) return;
    if (value) value->add_ref();
    T* old = slot;
    slot = value;
    if (old) old->remove_ref();
  }
};

// Without make this just looks, and returns null if the entity has no settings. With make it
// attaches an empty attribute, which is why the const has to be cast away.
ATTRIB_FACET_SETTINGS* settings_of(const ENTITY* e, bool make) {
  auto* a = static_cast<ATTRIB_FACET_SETTINGS*>(find_attrib(e, ATTRIB_EYE_TYPE, ATTRIB_FACET_SETTINGS_TYPE));
  if (!a && make) a = new ATTRIB_FACET_SETTINGS(const_cast<ENTITY*>(e));
  return a;
}

// A null value clears the default and releases its use.
template <class T>
void set_default(T*& slot, T* value) {
  ATTRIB_FACET_SETTINGS::set(slot, value);
}

// The member pointer selects the refinement or the template slot; the other slot is left alone on
// the body and on its faces.
template <class T, class Member>
void set_on_body(BODY* body, T* value, bool descendants, Member member) {
  if (!body) raise_topology_error(0);
  if (!is_BODY(body)) raise_topology_error(1);
  // Clearing a body that has no settings must not create an attribute just to store null.
  if (value || settings_of(body, false)) ATTRIB_FACET_SETTINGS::set(settings_of(body, true)->*member, value);
  if (!descendants) return;
  // The value is not copied to the faces. Their own setting is cleared instead, so that
  // refinement_for and template_for fall through to the body's. Without descendants, a face's own
  // setting still wins over the body's.
  for (LUMP* l = body->lump(); l; l = l->next())
    for (SHELL* s = l->shell(); s; s = s->next())
      for (FACE* f = s->first_face(); f; f = f->next_face())
        if (ATTRIB_FACET_SETTINGS* a = settings_of(f, false)) ATTRIB_FACET_SETTINGS::set(a->*member, (T*)nullptr);
}

// Like set_on_body, a null value clears the slot but creates no attribute for it.
template <class T, class Member>
void set_on_face(FACE* face, T* value, Member member) {
  if (!face) raise_topology_error(0);
  if (!is_FACE(face)) raise_topology_error(1);
  if (value || settings_of(face, false)) ATTRIB_FACET_SETTINGS::set(settings_of(face, true)->*member, value);
}

// Null means either no attribute or an empty slot. Nothing is inherited here: the step from face
// to body to default is made in refinement_for and template_for.
template <class T, class Member>
T* get_on(const ENTITY* e, Member member) {
  ATTRIB_FACET_SETTINGS* a = settings_of(e, false);
  return a ? a->*member : nullptr;
}

// Refinements are kept for every surface kind at once (mode 0).
void check_surface_mode(int mode) {
  if (mode != 0) raise_api_error(2);
}

BODY* body_of(FACE* face) { return face ? face->owning_body() : nullptr; }

// An entity can carry several meshes, told apart by the pair of ids; both must match. The
// attribute found may hold a null mesh, for instance after api_delete_body_facets.
ATTRIB_EYE_ATTACHED_MESH* mesh_attrib(ENTITY* e, unsigned app, unsigned user) {
  for (ATTRIB* a = find_attrib(e, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE); a;
       a = find_next_attrib(a, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE)) {
    auto* m = static_cast<ATTRIB_EYE_ATTACHED_MESH*>(a);
    if (m->app_id() == app && m->user_id() == user) return m;
  }
  return nullptr;
}
}  // namespace

const facet_surface_range* current_facet_range() { return g_range; }
void set_current_facet_range(const facet_surface_range* range) { g_range = range; }

// With nothing on the face, R1 on its body and R2 as default, the result is R1. The pointer is
// borrowed: no use is added for the caller. A null face asks for the default directly, as the
// faceter does when it has no faces to facet.
REFINEMENT* refinement_for(FACE* face) {
  if (!face) return g_default_refinement;
  if (REFINEMENT* r = get_on<REFINEMENT>(face, &ATTRIB_FACET_SETTINGS::refinement)) return r;
  if (BODY* b = body_of(face))
    if (REFINEMENT* r = get_on<REFINEMENT>(b, &ATTRIB_FACET_SETTINGS::refinement)) return r;
  return g_default_refinement;
}

// Looked up apart from the refinement, so a face can take its refinement from itself and its
// template from the body or the default.
VERTEX_TEMPLATE* template_for(FACE* face) {
  if (!face) return g_default_template;
  if (VERTEX_TEMPLATE* t = get_on<VERTEX_TEMPLATE>(face, &ATTRIB_FACET_SETTINGS::tmpl)) return t;
  if (BODY* b = body_of(face))
    if (VERTEX_TEMPLATE* t = get_on<VERTEX_TEMPLATE>(b, &ATTRIB_FACET_SETTINGS::tmpl)) return t;
  return g_default_template;
}

// Null is accepted and leaves no manager set; the faceter then raises an error.
outcome api_set_mesh_manager(MESH_MANAGER* manager) {
  return api_call("api_set_mesh_manager", bb_none, [&] { g_manager = manager; });
}
outcome api_get_mesh_manager(MESH_MANAGER*& manager) {
  return api_call("api_get_mesh_manager", bb_none, [&] { manager = g_manager; });
}

outcome api_create_vertex_template(int count, const int* tokens, VERTEX_TEMPLATE*& tmpl) {
  // Cleared before the call so that a failure leaves the caller with null, not a stale pointer.
  // Most of the functions below that return a pointer do the same.
  tmpl = nullptr;
  return api_call("api_create_vertex_template", bb_none, [&] {
    // A count of 0 with null tokens is valid and gives a template with just tokens 0 and 1.
    if (count < 0 || (count > 0 && !tokens)) raise_api_error(2);
    tmpl = new VERTEX_TEMPLATE(count, tokens);
  });
}
outcome api_set_default_vertex_template(VERTEX_TEMPLATE* tmpl) {
  return api_call("api_set_default_vertex_template", bb_none, [&] { set_default(g_default_template, tmpl); });
}
outcome api_get_default_vertex_template(VERTEX_TEMPLATE*& tmpl) {
  return api_call("api_get_default_vertex_template", bb_none, [&] { tmpl = g_default_template; });
}
outcome api_set_default_refinement(REFINEMENT* refinement) {
  return api_call("api_set_default_refinement", bb_none, [&] { set_default(g_default_refinement, refinement); });
}
outcome api_create_refinement(REFINEMENT*& refinement) {
  refinement = nullptr;
  return api_call("api_create_refinement", bb_none, [&] { refinement = new REFINEMENT(); });
}
outcome api_get_default_refinement(REFINEMENT*& refinement, int surface_mode) {
  refinement = nullptr;
  return api_call("api_get_default_refinement", bb_none, [&] {
    check_surface_mode(surface_mode);
    refinement = g_default_refinement;
  });
}
outcome api_set_body_refinement(BODY* body, REFINEMENT* refinement, bool descendants) {
  return api_call("api_set_body_refinement", bb_none,
                  [&] { set_on_body(body, refinement, descendants, &ATTRIB_FACET_SETTINGS::refinement); });
}
// Reports what is set on the body itself, so null does not mean that faceting runs without a
// refinement: the default may still apply.
outcome api_get_body_refinement(BODY* body, REFINEMENT*& refinement) {
  refinement = nullptr;
  return api_call("api_get_body_refinement", bb_none, [&] {
    if (!body) raise_topology_error(0);
    refinement = get_on<REFINEMENT>(body, &ATTRIB_FACET_SETTINGS::refinement);
  });
}
outcome api_set_body_vertex_template(BODY* body, VERTEX_TEMPLATE* tmpl, bool descendants) {
  return api_call("api_set_body_vertex_template", bb_none,
                  [&] { set_on_body(body, tmpl, descendants, &ATTRIB_FACET_SETTINGS::tmpl); });
}
outcome api_get_body_vertex_template(BODY* body, VERTEX_TEMPLATE*& tmpl) {
  tmpl = nullptr;
  return api_call("api_get_body_vertex_template", bb_none, [&] {
    if (!body) raise_topology_error(0);
    tmpl = get_on<VERTEX_TEMPLATE>(body, &ATTRIB_FACET_SETTINGS::tmpl);
  });
}
outcome api_set_face_refinement(FACE* face, REFINEMENT* refinement) {
  return api_call("api_set_face_refinement", bb_none,
                  [&] { set_on_face(face, refinement, &ATTRIB_FACET_SETTINGS::refinement); });
}
outcome api_get_face_refinement(FACE* face, REFINEMENT*& refinement) {
  refinement = nullptr;
  return api_call("api_get_face_refinement", bb_none, [&] {
    if (!face) raise_topology_error(0);
    refinement = get_on<REFINEMENT>(face, &ATTRIB_FACET_SETTINGS::refinement);
  });
}
outcome api_set_face_vertex_template(FACE* face, VERTEX_TEMPLATE* tmpl) {
  return api_call("api_set_face_vertex_template", bb_none,
                  [&] { set_on_face(face, tmpl, &ATTRIB_FACET_SETTINGS::tmpl); });
}
// The descendants flag matters for a body alone; a face ignores it, and any other kind of entity
// is refused.
outcome api_set_entity_refinement(ENTITY* entity, REFINEMENT* refinement, bool descendants) {
  return api_call("api_set_entity_refinement", bb_none, [&] {
    if (!entity) raise_topology_error(0);
    if (is_BODY(entity))
      set_on_body(static_cast<BODY*>(entity), refinement, descendants, &ATTRIB_FACET_SETTINGS::refinement);
    else if (is_FACE(entity))
      set_on_face(static_cast<FACE*>(entity), refinement, &ATTRIB_FACET_SETTINGS::refinement);
    else
      raise_topology_error(1);
  });
}
outcome api_get_entity_refinement(ENTITY* entity, REFINEMENT*& refinement, int surface_mode) {
  refinement = nullptr;
  return api_call("api_get_entity_refinement", bb_none, [&] {
    if (!entity) raise_topology_error(0);
    // The kind of entity is checked before the mode, so a call wrong in both reports the topology
    // error.
    if (!is_BODY(entity) && !is_FACE(entity)) raise_topology_error(1);
    check_surface_mode(surface_mode);
    refinement = get_on<REFINEMENT>(entity, &ATTRIB_FACET_SETTINGS::refinement);
  });
}
outcome api_get_face_vertex_template(FACE* face, VERTEX_TEMPLATE*& tmpl) {
  tmpl = nullptr;
  return api_call("api_get_face_vertex_template", bb_none, [&] {
    if (!face) raise_topology_error(0);
    tmpl = get_on<VERTEX_TEMPLATE>(face, &ATTRIB_FACET_SETTINGS::tmpl);
  });
}

// The result tells whether an entity was given, not whether a mesh was found; the caller has to
// test mesh for null.
bool af_query(ENTITY* entity, unsigned app_id, unsigned user_id, MESH*& mesh) {
  mesh = nullptr;
  if (!entity) return false;
  if (ATTRIB_EYE_ATTACHED_MESH* a = mesh_attrib(entity, app_id, user_id)) mesh = a->mesh();
  return true;
}

// The entity takes over the mesh: a later update with a different one for the same ids deletes it,
// so the caller must not. A null mesh deletes the current one and keeps the empty attribute for
// reuse.
bool af_update(ENTITY* entity, unsigned app_id, unsigned user_id, MESH* mesh, bool) {
  if (!entity) return false;
  ATTRIB_EYE_ATTACHED_MESH* a = mesh_attrib(entity, app_id, user_id);
  if (!a) {
    if (mesh) new ATTRIB_EYE_ATTACHED_MESH(entity, mesh, app_id, user_id);
    return true;
  }
  MESH* old = a->mesh();
  a->set_mesh(mesh);
  // Passing the mesh that is already attached must not delete it, as the attribute still points at
  // it.
  if (old != mesh) delete old;
  return true;
}

// A mesh under any pair of ids counts, but an attribute whose mesh is null does not. A body is
// faceted when all its faces are, so one bare face out of six gives false. Lumps and shells give
// false.
bool IsFacetted(ENTITY* entity) {
  auto faceted = [](FACE* f) {
    for (ATTRIB* a = find_attrib(f, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE); a;
         a = find_next_attrib(a, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE))
      if (static_cast<ATTRIB_EYE_ATTACHED_MESH*>(a)->mesh()) return true;
    return false;
  };
  if (is_FACE(entity)) return faceted(static_cast<FACE*>(entity));
  if (!is_BODY(entity)) return false;
  // Keeps a body with no faces from passing as faceted, since the loops then find nothing to
  // reject.
  bool any = false;
  for (LUMP* l = static_cast<BODY*>(entity)->lump(); l; l = l->next())
    for (SHELL* s = l->shell(); s; s = s->next())
      for (FACE* f = s->first_face(); f; f = f->next_face()) {
        if (!faceted(f)) return false;
        any = true;
      }
  return any;
}

// Deletes the meshes of all applications and users on the body's faces, not those attached to the
// body itself.
outcome api_delete_body_facets(BODY* body) {
  return api_call("api_delete_body_facets", bb_normal, [&] {
    if (!body) raise_topology_error(0);
    if (!is_BODY(body)) raise_topology_error(1);
    for (LUMP* l = body->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face())
          for (ATTRIB* a = find_attrib(f, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE); a;
               a = find_next_attrib(a, ATTRIB_EYE_TYPE, ATTRIB_EYE_ATTACHED_MESH_TYPE)) {
            auto* m = static_cast<ATTRIB_EYE_ATTACHED_MESH*>(a);
            delete m->mesh();
            // The emptied attribute stays in place, so the search can go on from it, af_update can
            // fill it again and nobody reads the deleted mesh.
            m->set_mesh(nullptr);
          }
  });
}

// Edges are added to the caller's list without clearing it first. A vertex in no body succeeds and
// adds nothing.
outcome api_q_edges_around_vertex(VERTEX* vertex, ENTITY_LIST* edges) {
  return api_call("api_q_edges_around_vertex", bb_none, [&] {
    if (!vertex || !edges) raise_topology_error(0);
    if (!is_VERTEX(vertex)) raise_topology_error(1);
    BODY* body = vertex->owning_body();
    if (!body) return;
    // Scans all the body's edges and skips null entries. An edge that starts and ends at the
    // vertex passes the test once, so it is added once.
    for (EDGE* e : rep_of(body).edges)
      if (e && (e->start() == vertex || e->end() == vertex)) edges->add(e);
  });
}
