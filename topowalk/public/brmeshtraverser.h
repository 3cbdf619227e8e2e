// Mesh traversers: circular walks over the elements of a surface mesh and
// over the nodes of one element.
#pragma once

#include "host/gepoint2d.h"
#include "topowalk/public/brmesh.h"
#include "topowalk/public/brtraverser.h"

// Declares two traversers that share the base's stepping and differ in what they are rooted on: a
// mesh for elements, one element for nodes. Each must be given its root before the get calls can
// succeed, and the walks nest by handing the element traverser to the node traverser. Both keep
// their state in the base's implementation pointer, which the private mesh() narrows to the mesh
// kind.
class OvBrImpMeshTraverser;

class OvBrMesh2dElement2dTraverser : public OvBrTraverser {
  OVBR_DECLARE_MEMBERS(OvBrMesh2dElement2dTraverser);
  OvBrMesh2dElement2dTraverser();
  OvBrMesh2dElement2dTraverser(const OvBrMesh2dElement2dTraverser& source);
  ~OvBrMesh2dElement2dTraverser() override;
  OvBrMesh2dElement2dTraverser& operator=(const OvBrMesh2dElement2dTraverser& source);

  OvBr::ErrorStatus setMesh(const OvBrMesh2d& mesh);
  // Takes the mesh from the element and starts there; setElement instead needs the mesh to be set
  // already.
  OvBr::ErrorStatus setMeshAndElement(const OvBrElement2d& element);
  OvBr::ErrorStatus setElement(const OvBrElement2d& element);
  OvBr::ErrorStatus getMesh(OvBrMesh2d& mesh) const;
  OvBr::ErrorStatus getElement(OvBrElement2d& element) const;

 private:
  OvBrImpMeshTraverser* mesh() const;
};

class OvBrElement2dNodeTraverser : public OvBrTraverser {
  OVBR_DECLARE_MEMBERS(OvBrElement2dNodeTraverser);
  OvBrElement2dNodeTraverser();
  OvBrElement2dNodeTraverser(const OvBrElement2dNodeTraverser& source);
  ~OvBrElement2dNodeTraverser() override;
  OvBrElement2dNodeTraverser& operator=(const OvBrElement2dNodeTraverser& source);

  OvBr::ErrorStatus setElement(const OvBrElement2d& element);
  // The element traverser's current element.
  OvBr::ErrorStatus setElement(const OvBrMesh2dElement2dTraverser& elements);
  // Accepts a node of the current element only; others give eInvalidInput.
  OvBr::ErrorStatus setNode(const OvBrNode& node);
  OvBr::ErrorStatus getElement(OvBrElement2d& element) const;
  OvBr::ErrorStatus getNode(OvBrNode& node) const;
  OvBr::ErrorStatus getSurfaceNormal(OvGeVector3d& normal) const;
  OvBr::ErrorStatus getParamPoint(OvGePoint2d& point) const;

 private:
  OvBrImpMeshTraverser* mesh() const;
};
