// Topology entities of a boundary-representation body: the body itself, its
// complexes (lumps), shells, faces, loops, edges and vertices.
#pragma once

#include "topowalk/public/brrxmembers.h"

class OvBrEntity : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrEntity);
  ~OvBrEntity() override;

 protected:
  OvBrEntity();
};

#define OVBR_ENTITY_CLASS(Class)  \
  class Class : public OvBrEntity { \
    OVBR_DECLARE_MEMBERS(Class);    \
    Class();                        \
    ~Class() override;              \
  }

OVBR_ENTITY_CLASS(OvBrBrep);
OVBR_ENTITY_CLASS(OvBrComplex);
OVBR_ENTITY_CLASS(OvBrShell);
OVBR_ENTITY_CLASS(OvBrFace);
OVBR_ENTITY_CLASS(OvBrLoop);
OVBR_ENTITY_CLASS(OvBrEdge);
OVBR_ENTITY_CLASS(OvBrVertex);

#undef OVBR_ENTITY_CLASS
