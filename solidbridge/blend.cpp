// Edge blend grip data.
#include "solidbridge/blend.h"

#include <utility>

#include "host/getol.h"
#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlfacequeries.h"

using crvutil::pointOf;
using crvutil::vectorOf;

Vorn::ErrorStatus modelerGetEdgeBlendHandleData(EDGE* edge, FACE* face, OvGePoint3d& point, OvGeVector3d& dir1,
                                                OvGeVector3d& dir2) {
  if (!edge) return Vorn::eInvalidInput;
  kernel_frame(bb_none, [&] { point = pointOf(edge->mid_pos()); });
  Darray faces;
  getAllEdgeFaces(edge, faces, 0);
  if (faces.length() != 2) return Vorn::eInvalidInput;
  auto* first = static_cast<FACE*>(faces[0]);
  auto* second = static_cast<FACE*>(faces[1]);
  OvGeVector3d nA(0, 0, 0), nB(0, 0, 0);
  if (Vorn::ErrorStatus s = modelerGetFaceNormal(first, point, nA); s != Vorn::eOK) return s;
  if (Vorn::ErrorStatus s = modelerGetFaceNormal(second, point, nB); s != Vorn::eOK) return s;
  if (nA.isParallelTo(nB, OvGeContext::gTol)) return Vorn::eInvalidInput;
  nA = -nA;
  nB = -nB;
  dir1 = nB.orthoProject(nA);
  dir2 = nA.orthoProject(nB);
  dir1.normalize(OvGeContext::gTol);
  dir2.normalize(OvGeContext::gTol);
  const OvGeVector3d d = vectorOf(edge->mid_point_deriv(1));
  COEDGE* c1 = edge->coedge(first);
  COEDGE* c2 = edge->coedge(second);
  const OvGeVector3d tan1 = c1 && c1->sense() == REVERSED ? -d : d;
  const OvGeVector3d tan2 = c2 && c2->sense() == REVERSED ? -d : d;
  const OvGeVector3d a = tan1.crossProduct(dir1).normal();
  const OvGeVector3d b = tan2.crossProduct(dir2).normal();
  if ((dir1 + dir2).dotProduct(a + b) > 0) {
    dir1 = -dir1;
    dir2 = -dir2;
  }
  if (face && face == second) std::swap(dir1, dir2);
  return Vorn::eOK;
}
