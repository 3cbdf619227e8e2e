// Face meshing over the kernel's faceter: a mesh control becomes the
// faceter's settings, each face's polygon mesh is caught by the module's
// own mesh manager and copied node by node into a mesh record, the host may
// break the run, and every faceter setting touched is put back.
#pragma once

#include <cstdint>

#include "kernel/faceter.h"

class ENTITY_LIST;
class FACE;
class OvBrMesh2dData;
class VOID_LIST;

namespace topowalk {

// The mesh control's values a generation reads (all 0 without a control).
struct MeshControlValues {
  uint32_t maxSubdivisions = 0;
  double maxNodeSpacing = 0;
  double angTol = 0;  // radians
  double distTol = 0;
  double maxAspectRatio = 0;
  int32_t elementShape = 0;
};

// Keeps every face the faceter begins to output and the polygon mesh made
// for it, at the same position; deletes the meshes when it goes. Lives on
// the kernel heap.
class OvBrMeshManager : public POLYGON_POINT_MESH_MANAGER {
 public:
  OvBrMeshManager();
  ~OvBrMeshManager() override;
  void begin_mesh_output(ENTITY* face, ENTITY* app_ref, VERTEX_TEMPLATE* format) override;

  ENTITY_LIST* faces = nullptr;
  VOID_LIST* meshes = nullptr;  // of POLYGON_POINT_MESH
};

// The whole run on the record's entity: 0, or 6 (no manager, refinement or
// template), 123 (kernel settings not read, applied or restored), 3020 or a
// box failure (from the control), 180 (user break), 5 (faceting failed, a
// mesh missing or incomplete), 153 (a polygon of fewer than 3 vertices).
int acisGenerateMesh(const MeshControlValues& control, OvBrMesh2dData* data);
// The control as the refinement's settings; then the manager, refinement and
// template become the faceter's current ones, for the entity's body too.
int acisApplyMeshControl(const MeshControlValues& control, ENTITY* entity, MESH_MANAGER* manager,
                         REFINEMENT* refinement, VERTEX_TEMPLATE* tmpl);
// Copies every face's mesh the manager caught, then closes the last element.
int acisCollectMeshes(const OvBrMeshManager* manager, const VERTEX_TEMPLATE* tmpl, OvBrMesh2dData* data);
// One face's polygons into the record; a polygon's nodes go in only once
// all its vertices gave point, normal and parameters.
int acisCollectFaceMesh(FACE* face, const POLYGON_POINT_MESH* mesh, const VERTEX_TEMPLATE* tmpl, int& faceCount,
                        int32_t& nodeOffset, OvBrMesh2dData* data);
// The progress-polling callback: while armed, asks the host for a user
// break on every tenth call and raises the kernel's user-break error when
// there is one.
void acisMeshPoll();
// Whether the last generation was broken by the user.
bool acisMeshUserBreak();

}  // namespace topowalk
