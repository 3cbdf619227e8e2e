// Topology traversers: walks over the elements of a body, complex, shell,
// face, loop, edge or vertex.
#pragma once

#include "topowalk/public/brrxmembers.h"

class OvBrTraverser : public OvRxObject {
  OVBR_DECLARE_MEMBERS(OvBrTraverser);
  ~OvBrTraverser() override;

 protected:
  OvBrTraverser();
};

#define OVBR_TRAVERSER_CLASS(Class)    \
  class Class : public OvBrTraverser { \
    OVBR_DECLARE_MEMBERS(Class);       \
    Class();                           \
    ~Class() override;                 \
  }

OVBR_TRAVERSER_CLASS(OvBrBrepComplexTraverser);
OVBR_TRAVERSER_CLASS(OvBrBrepShellTraverser);
OVBR_TRAVERSER_CLASS(OvBrBrepFaceTraverser);
OVBR_TRAVERSER_CLASS(OvBrBrepEdgeTraverser);
OVBR_TRAVERSER_CLASS(OvBrBrepVertexTraverser);
OVBR_TRAVERSER_CLASS(OvBrComplexShellTraverser);
OVBR_TRAVERSER_CLASS(OvBrShellFaceTraverser);
OVBR_TRAVERSER_CLASS(OvBrFaceLoopTraverser);
OVBR_TRAVERSER_CLASS(OvBrLoopEdgeTraverser);
OVBR_TRAVERSER_CLASS(OvBrLoopVertexTraverser);
OVBR_TRAVERSER_CLASS(OvBrVertexLoopTraverser);
OVBR_TRAVERSER_CLASS(OvBrVertexEdgeTraverser);
OVBR_TRAVERSER_CLASS(OvBrEdgeLoopTraverser);

#undef OVBR_TRAVERSER_CLASS
