// Face meshing over the kernel's faceter.
#include "topowalk/kernelside/acis_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/appservices.h"
#include "kernel/frame.h"
#include "kernel/lists.h"
#include "kernel/meshes.h"
#include "kernel/outcome.h"
#include "kernel/topology.h"
#include "kernelshim/callbacks.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"

namespace topowalk {

namespace {

// Facets the record's entity under temporary faceter settings and copies the polygons into the
// record's arrays. acisGenerateMesh saves the current settings, applies the control, and starts
// the faceter, which calls back into OvBrMeshManager for each face it outputs and into
// acisMeshPoll for progress. acisCollectMeshes then copies the caught meshes, and only after that
// may the manager, which owns them, be deleted. The run and its polling callback communicate
// through gPoll, so one generation must end before another begins.
constexpr int kGeneralFailure = 5;
constexpr int kOutOfMemory = 6;
constexpr int kMissingImplementation = 123;
constexpr int kMissingGeometry = 153;
constexpr int kUserBreak = 180;
constexpr int kNoKernelEntity = 3020;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Polling state of the running generation.
struct PollState {
  // True just around the faceting call; polls at other times return at once.
  bool armed = false;
  // Outlives the run so that acisMeshUserBreak can report it; the next faceting clears it.
  bool userBreak = false;
  unsigned calls = 0;
};
PollState gPoll;

// Holds one use of a use-counted faceter object while the generation keeps
// a pointer to it, so that replacing a kernel setting cannot free it.
template <class T>
class Use {
 public:
  explicit Use(T* object = nullptr) { hold(object); }
  ~Use() { hold(nullptr); }
  // A copy would release the same use twice.
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  void hold(T* object) {
    // The new object gains its use before the old one loses its own, so holding the same object
    // again cannot drop its count to zero in between.
    if (object != nullptr) object->add_ref();
    if (mObject != nullptr) mObject->remove_ref();
    mObject = object;
  }
  T* get() const { return mObject; }

 private:
  T* mObject = nullptr;
};

// The faceter's settings before a generation; a value whose reading failed
// is none.
struct SavedSettings {
  Use<REFINEMENT> defaultRefinement, bodyRefinement;
  Use<VERTEX_TEMPLATE> defaultTemplate, bodyTemplate;
  // A plain pointer: no use is held on the manager.
  MESH_MANAGER* manager = nullptr;
};

int saveSettings(BODY* body, SavedSettings& saved) {
  bool ok = true;
  REFINEMENT* r = nullptr;
  // Each call stands to the left of && so that it runs even after an earlier failure.
  // acisGenerateMesh restores the settings whatever the status, so as many as possible must be
  // read.
  ok = api_get_default_refinement(r, 0).ok() && ok;
  saved.defaultRefinement.hold(r);
  VERTEX_TEMPLATE* t = nullptr;
  ok = api_get_default_vertex_template(t).ok() && ok;
  saved.defaultTemplate.hold(t);
  // Cleared so that a failed read cannot save the default refinement as the body's own.
  r = nullptr;
  ok = api_get_entity_refinement(body, r, 0).ok() && ok;
  saved.bodyRefinement.hold(r);
  t = nullptr;
  ok = api_get_body_vertex_template(body, t).ok() && ok;
  saved.bodyTemplate.hold(t);
  MESH_MANAGER* m = nullptr;
  ok = api_get_mesh_manager(m).ok() && ok;
  saved.manager = m;
  return ok ? 0 : kMissingImplementation;
}

// Every setter is tried even when an earlier one fails; one failure is enough for the error
// status.
int restoreSettings(BODY* body, const SavedSettings& saved) {
  bool ok = api_set_mesh_manager(saved.manager).ok();
  ok = api_set_default_refinement(saved.defaultRefinement.get()).ok() && ok;
  ok = api_set_default_vertex_template(saved.defaultTemplate.get()).ok() && ok;
  ok = api_set_entity_refinement(body, saved.bodyRefinement.get(), true).ok() && ok;
  ok = api_set_body_vertex_template(body, saved.bodyTemplate.get(), true).ok() && ok;
  return ok ? 0 : kMissingImplementation;
}

// The rounded-up natural logarithm of ln 2 times the subdivisions: 1000 gives ln(693.1) = 6.54, so
// 7 lines. Zero is caught first because its logarithm is minus infinity, which has no int value.
// One subdivision gives ln(0.693) = -0.37, which rounds up to 0 and so becomes 512.
int maxGridLines(uint32_t maxSubdivisions) {
  if (maxSubdivisions == 0) return 512;
  const int lines = static_cast<int>(std::ceil(std::log(std::log(2.0) * maxSubdivisions)));
  return lines == 0 ? 512 : lines;
}

// 0.05 of the largest extent of the entity's box.
int boxSurfaceTolerance(ENTITY* entity, double& tolerance) {
  if (entity == nullptr) return kNoKernelEntity;
  AcisBox box;
  if (int s = acisEntityBox(entity, box); s != 0) return s;
  // A box of 10 by 4 by 2 gives 0.5.
  tolerance = 0.05 * std::max({box.xhi - box.xlo, box.yhi - box.ylo, box.zhi - box.zlo});
  return 0;
}

}  // namespace

// ---- the manager

OvBrMeshManager::OvBrMeshManager() {
  // If an allocation fails, its pointer stays null, which begin_mesh_output, acisCollectMeshes and
  // the destructor all test for.
  kernel_frame(bb_none, [&] {
    faces = new ENTITY_LIST();
    meshes = new VOID_LIST();
  });
}

OvBrMeshManager::~OvBrMeshManager() {
  kernel_frame(bb_none, [&] {
    if (meshes != nullptr) {
      // Collecting leaves the list's read position at its end, so it is rewound before the meshes
      // are deleted. Mesh pointers taken from the list die with the manager.
      meshes->init();
      while (void* m = meshes->next()) delete static_cast<POLYGON_POINT_MESH*>(m);
    }
    delete meshes;
    delete faces;
    meshes = nullptr;
    faces = nullptr;
  });
}

void OvBrMeshManager::begin_mesh_output(ENTITY* face, ENTITY* app_ref, VERTEX_TEMPLATE* format) {
  // The base class goes first, so that get_mesh() below gives the mesh begun for this face.
  POLYGON_POINT_MESH_MANAGER::begin_mesh_output(face, app_ref, format);
  kernel_frame(bb_none, [&] {
    if (faces == nullptr || meshes == nullptr) return;
    // Both lists grow together: acisCollectMeshes walks them in step and pairs entries by position
    // alone.
    faces->add(face);
    meshes->add(get_mesh());
  });
}

// ---- polling

void acisMeshPoll() {
  if (!gPoll.armed) return;
  // Counted before the test, so the host is asked on calls 10, 20, 30 and so on, not on the first.
  if (++gPoll.calls % 10 != 0) return;
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  if (services == nullptr || !services->userBreak(true)) return;
  // Set before the error is raised, since sys_error does not return. The flag is how
  // acisGenerateMesh tells a break from a faceting failure.
  gPoll.userBreak = true;
  sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

bool acisMeshUserBreak() { return gPoll.userBreak; }

// ---- applying the control

int acisApplyMeshControl(const MeshControlValues& c, ENTITY* entity, MESH_MANAGER* manager, REFINEMENT* refinement,
                         VERTEX_TEMPLATE* tmpl) {
  // Stays -1 when the control limits only the node spacing. A distance tolerance of 0.2 is taken
  // as it is; with both values 0 the tolerance comes from the entity's box.
  double surfaceTol = -1;
  if (c.distTol > 0) {
    surfaceTol = c.distTol;
  } else if (c.distTol == 0 && c.maxNodeSpacing == 0) {
    if (int s = boxSurfaceTolerance(entity, surfaceTol); s != 0) return s;
  }
  outcome set = kernel_frame(bb_none, [&] {
    REFINEMENT& r = *refinement;
    r.set_max_edge_length(c.maxNodeSpacing > 0 ? c.maxNodeSpacing : 0);
    r.set_min_u_grid_lines(0);
    r.set_min_v_grid_lines(0);
    r.set_max_grid_lines(maxGridLines(c.maxSubdivisions));
    r.set_surface_tol(surfaceTol);
    // The control's angle is in radians and the refinement's in degrees: 0.1 becomes about 5.73.
    // Without a positive angle it is 15.
    r.set_normal_tol(c.angTol > 0 ? c.angTol * kDegreesPerRadian : 15);
    r.set_grid_aspect_ratio(c.maxAspectRatio > 0 ? c.maxAspectRatio : 0);
    r.set_silhouette_tol(0);
    r.set_pixel_area_tol(0);
    r.set_flatness_tol(0);
    static const int kModes[4][2] = {{1, 3}, {0, 0}, {1, 0}, {1, 1}};  // grid, triangulation
    // The shape picks a row of kModes: 2 gives grid mode 1 and triangulation mode 0. A shape
    // outside 0 to 3 leaves these four modes as the refinement was created with.
    if (c.elementShape >= 0 && c.elementShape <= 3) {
      r.set_grid_mode(kModes[c.elementShape][0]);
      r.set_triang_mode(kModes[c.elementShape][1]);
      r.set_adjust_mode(0);
      r.set_surf_mode(0);
    }
    r.set_grading_mode(0);
    r.set_postcheck_mode(0);
  });
  if (!set.ok()) return kMissingImplementation;
  BODY* body = acisOwningBody(entity);
  // Here the first failure stops the rest, unlike saving and restoring; acisGenerateMesh restores
  // all the settings afterwards either way.
  bool ok = api_set_mesh_manager(manager).ok();
  ok = ok && api_set_default_refinement(refinement).ok();
  ok = ok && api_set_default_vertex_template(tmpl).ok();
  // Clearing the body's own refinement and template leaves the defaults just set to apply to it.
  ok = ok && api_set_entity_refinement(body, nullptr, true).ok();
  ok = ok && api_set_body_vertex_template(body, nullptr, true).ok();
  return ok ? 0 : kMissingImplementation;
}

// ---- collecting

int acisCollectFaceMesh(FACE* face, const POLYGON_POINT_MESH* mesh, const VERTEX_TEMPLATE* tmpl, int& faceCount,
                        int32_t& nodeOffset, OvBrMesh2dData* data) {
  // Counted before the checks, so faces that fail are included.
  ++faceCount;
  if (mesh == nullptr) return kGeneralFailure;
  // A face without polygons is an error either way; the type of its first loop decides which
  // status it gets.
  if (mesh->polygon_count() == 0) {
    LOOP* first = face != nullptr ? face->loop() : nullptr;
    return first != nullptr && acisLoopType(first) == 2 ? kNoKernelEntity : kGeneralFailure;
  }
  const POLYGON* polygon = mesh->first_polygon();
  if (polygon == nullptr) return kGeneralFailure;

  // The faceter meshes in body coordinates: nodes go into the kernel's model
  // space with the body's own transform (normals stay unit), then out with
  // the block-insert transform (normals keep its scale).
  OvGeMatrix3d model;
  double modelScale = 1;
  const bool placed = acisModelMatrix(face, model, modelScale);
  const OvGeMatrix3d& transform = data->brepData->insertData->insertTransform();
  const bool moved = !transform.isEqualTo(OvGeMatrix3d::kIdentity, OvGeContext::gTol);
  const int more = mesh->polygon_count();
  // Four nodes per polygon is an estimate: 100 polygons reserve room for 400 more nodes, whatever
  // the polygons really hold.
  data->points.setPhysicalLength(data->points.length() + 4 * more);
  data->normals.setPhysicalLength(data->normals.length() + 4 * more);
  data->paramPoints.setPhysicalLength(data->paramPoints.length() + 4 * more);
  data->faces.setPhysicalLength(data->faces.length() + 4 * more);
  data->elementStarts.setPhysicalLength(data->elementStarts.length() + more);

  struct Node {
    OvGePoint3d point;
    OvGeVector3d normal;
    OvGePoint2d uv;
  };
  std::vector<Node> nodes;
  for (; polygon != nullptr; polygon = polygon->next()) {
    const int count = polygon->point_count();
    // Polygons already copied stay in the record when a later one fails, and nodeOffset still
    // matches the nodes appended.
    if (count < 3) return kMissingGeometry;
    nodes.clear();
    for (int i = 0; i < count; ++i) {
      const POLYGON_VERTEX* v = polygon->vertex(i);
      const unit_vector* n = v != nullptr ? v->normal(tmpl) : nullptr;
      double uv[2];
      // n is null for a missing vertex as well, so testing it first keeps v from being
      // dereferenced when null.
      if (n == nullptr || !v->get_parameter_data(tmpl, kSurfaceParametersToken, uv)) return kGeneralFailure;
      Node node{OvGePoint3d(v->point().x(), v->point().y(), v->point().z()), OvGeVector3d(n->x(), n->y(), n->z()),
                OvGePoint2d(uv[0], uv[1])};
      if (placed) {
        node.point.transformBy(model);
        node.normal = (model * node.normal).normal();
      }
      if (moved) {
        node.point.transformBy(transform);
        node.normal.transformBy(transform);
      }
      nodes.push_back(node);
    }
    for (const Node& node : nodes) {
      data->points.append(node.point);
      data->normals.append(node.normal);
      data->paramPoints.append(node.uv);
      data->faces.append(face);
    }
    // The element's start is the index of its first node: a triangle and then a quadrilateral in
    // an empty record start at 0 and 3.
    data->elementStarts.append(nodeOffset);
    nodeOffset += count;
  }
  return 0;
}

int acisCollectMeshes(const OvBrMeshManager* manager, const VERTEX_TEMPLATE* tmpl, OvBrMesh2dData* data) {
  if (manager == nullptr || manager->faces == nullptr || manager->meshes == nullptr) return kGeneralFailure;
  int result = 0, faceCount = 0;
  // Nodes already in the record keep their indices; new elements start after them.
  int32_t offset = data->points.length();
  kernel_frame(bb_none, [&] {
    manager->faces->init();
    manager->meshes->init();
  });
  for (;;) {
    ENTITY* face = nullptr;
    void* mesh = nullptr;
    kernel_frame(bb_none, [&] {
      face = manager->faces->next();
      mesh = manager->meshes->next();
    });
    // The walk ends with the shorter list.
    if (face == nullptr || mesh == nullptr) break;
    int s = acisCollectFaceMesh(static_cast<FACE*>(face), static_cast<POLYGON_POINT_MESH*>(mesh), tmpl, faceCount,
                                offset, data);
    // The first failure is the one reported, but the remaining faces are still copied.
    if (result == 0) result = s;
  }
  // The closing entry lets each element end where the next starts: after starts 0 and 3 it is 7,
  // giving the last element nodes 3 to 6. It is added after a failure too.
  data->elementStarts.append(offset);
  return result;
}

// ---- the run

int acisGenerateMesh(const MeshControlValues& control, OvBrMesh2dData* data) {
  // Kernel logging is off during the run and returns to this state after the frame.
  const bool logging = application_logging_on() != 0;
  api_logging(false);
  int result = 0, restored = 0;
  kernel_frame(bb_none, [&] {
    OvBrMeshManager* manager = nullptr;
    // With a frame of its own, a failed construction leaves manager null for the test below
    // instead of ending the outer frame.
    kernel_frame(bb_none, [&] { manager = new OvBrMeshManager(); });
    Use<REFINEMENT> refinement;
    Use<VERTEX_TEMPLATE> tmpl;
    REFINEMENT* r = nullptr;
    VERTEX_TEMPLATE* t = nullptr;
    // acisCollectFaceMesh reads each vertex's surface parameters by this last token, so the
    // template must carry it.
    const int tokens[] = {0, 1, kSurfaceParametersToken};
    if (api_create_refinement(r).ok()) refinement.hold(r);
    if (api_create_vertex_template(3, tokens, t).ok()) tmpl.hold(t);
    // No setting has been touched yet, so this return has nothing to restore.
    if (manager == nullptr || refinement.get() == nullptr || tmpl.get() == nullptr) {
      kernel_frame(bb_none, [&] { delete manager; });
      result = kOutOfMemory;
      return;
    }

    ENTITY* entity = data != nullptr && data->brepData != nullptr ? data->brepData->entity : nullptr;
    BODY* body = acisOwningBody(entity);
    SavedSettings saved;
    result = saveSettings(body, saved);
    if (result == 0) result = acisApplyMeshControl(control, entity, manager, refinement.get(), tmpl.get());
    if (result == 0) {
      api_register_progress_polling_callback(acisMeshPoll);
      // Arms polling, clears an earlier break and restarts the count in one step, after the
      // callback is registered.
      gPoll = {true, false, 0};
      outcome faceted = api_facet_entity(entity);
      // Tested before the outcome, because the error raised for a break makes the faceting fail as
      // well.
      if (gPoll.userBreak)
        result = kUserBreak;
      else if (!faceted.ok())
        result = kGeneralFailure;
      else
        result = acisCollectMeshes(manager, tmpl.get(), data);
      gPoll.armed = false;
      api_remove_progress_polling_callback(acisMeshPoll);
    }
    // Runs even when saving or applying failed, and before the manager is deleted, so that the
    // faceter can let go of it first.
    restored = restoreSettings(body, saved);

    kernel_frame(bb_none, [&] {
      // A manager left current by a failed restore must not outlive its
      // deletion in the faceter.
      MESH_MANAGER* current = nullptr;
      if (api_get_mesh_manager(current).ok() && current == manager) api_set_mesh_manager(nullptr);
      delete manager;
      // The uses are released inside the frame, leaving the destructors of both holders nothing to
      // do.
      refinement.hold(nullptr);
      tmpl.hold(nullptr);
      api_set_default_refinement(nullptr);
      api_set_default_vertex_template(nullptr);
    });
  });
  api_logging(logging);
  // A failure of the run outranks a failure to restore.
  return result != 0 ? result : restored;
}

}  // namespace topowalk
