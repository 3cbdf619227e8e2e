// Draft-angle vectors and the restored stream's units scale.
#include <vector>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlSurface.h"
#include "solidbridge/modldistances.h"
#include "solidbridge/modldraft.h"
#include "solidbridge/modlfacequeries.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// Finds an edge direction and a face normal for measuring draft at a point on a body. The search
// walks the body's edges for the nearest one that bounds a single face. When seams are allowed,
// that face is first tested for a surface singularity at the point, where sampling the surface
// replaces the edge. Otherwise the edge's coedge gives the direction and its face the normal, and
// the caller's defaults are used when neither way works. Reading the restored file's units is
// independent of this.
bool draftVectorsAtSingularCorner(const OvGePoint3d& point, FACE* face, const OvGeVector3d& referenceDirection,
                                  OvGeVector3d& edgeDirection, OvGeVector3d& faceNormal) {
  if (referenceDirection.isZeroLength()) return false;
  const surface* s = nullptr;
  QVR_QUERY::get_surface(face, s);
  if (!s) return false;
  const interval ur = surfaceRangeU(*s), vr = surfaceRangeV(*s);
  const double uLo = ur.start_pt(), uHi = ur.end_pt(), vLo = vr.start_pt(), vHi = vr.end_pt();
  auto at = [&](double u, double v) { return pointOf(s->eval_position(par_pos(u, v))); };
  par_pos S, E;
  bool chosen = false;
  if (ur.type() == interval_finite) {
    // A singular side collapses to one point, so testing the corner at vLo covers the whole side.
    if (s->singular_u(uLo) && point.isEqualTo(at(uLo, vLo))) {
      // Step 0.1% into the range, because on the singular side itself all samples would coincide
      // with the point. With uLo = 0 and uHi = 10 the line runs at u = 0.01.
      const double a = 0.999 * uLo + 0.001 * uHi;
      S = par_pos(a, vHi), E = par_pos(a, vLo), chosen = true;
    } else if (s->singular_u(uHi) && point.isEqualTo(at(uHi, vLo))) {
      const double b = 0.999 * uHi + 0.001 * uLo;
      S = par_pos(b, vLo), E = par_pos(b, vHi), chosen = true;
    }
  }
  if (!chosen && vr.type() == interval_finite) {
    if (s->singular_v(vLo) && point.isEqualTo(at(uLo, vLo))) {
      const double c = 0.999 * vLo + 0.001 * vHi;
      S = par_pos(uLo, c), E = par_pos(uHi, c), chosen = true;
    } else if (s->singular_v(vHi) && point.isEqualTo(at(uLo, vHi))) {
      const double d = 0.999 * vHi + 0.001 * vLo;
      S = par_pos(uHi, d), E = par_pos(uLo, d), chosen = true;
    }
  }
  // No sample line: the caller falls back to the edge and its face.
  if (!chosen) return false;
  const OvGeVector3d n = referenceDirection.normal();
  const double du = (E.u - S.u) / 31, dv = (E.v - S.v) / 31;
  double best = 0;
  for (int i = 0; i <= 31; ++i) {
    const par_pos uv = i == 31 ? E : par_pos(S.u + du * i, S.v + dv * i);
    position p;
    vector d[2];
    s->eval(uv, p, d);
    OvGeVector3d w = pointOf(p) - point;
    if (!w.isZeroLength()) w.normalize();
    const double dot = n.dotProduct(w);
    // The first sample is tried whatever its dot; otherwise samples lying away from the reference
    // could never beat the starting 0.
    if (i == 0 || dot > best) {
      faceNormal = vectorOf(s->eval_normal(uv));
      if (!faceNormal.isZeroLength()) {
        // One of du and dv is zero here. The order of S and E makes the result point away from the
        // singular side: at uLo dv is negative, which leaves a positive multiple of the u
        // derivative.
        edgeDirection = vectorOf(d[1]) * du - vectorOf(d[0]) * dv;
        if (!edgeDirection.isZeroLength()) best = dot;
      }
    }
  }
  return true;
}

void modelerGetDraftAngleVector(BODY* body, const OvGePoint3d& point, bool allowSeams,
                                const OvGeVector3d& defaultNormal, const OvGeVector3d& referenceDirection,
                                OvGeVector3d& edgeDirection, OvGeVector3d& faceNormal) {
  Darray edges;
  EDGE* bestEdge = nullptr;
  FACE* bestFace = nullptr;
  OvGePoint3d bestClosest;
  double bestParam = 0, bestDistance = 0;
  bool failed = getAllBodyFaceEdges(body, edges, 0) != Vorn::eOK;
  const int count = edges.length();
  // A kernel failure on one edge abandons the whole search, so the defaults are returned rather
  // than the best of a partial walk.
  for (int i = 0; i < count && !failed; ++i) {
    auto* edge = static_cast<EDGE*>(edges[i]);
    if (!edge) continue;
    Darray faceArray;
    if (getAllEdgeFaces(edge, faceArray, 0) != Vorn::eOK) {
      failed = true;
      break;
    }
    std::vector<FACE*> faces;
    for (int k = 0; k < faceArray.length(); ++k) faces.push_back(static_cast<FACE*>(faceArray[k]));
    // A seam edge lists its face twice.
    while (faces.size() >= 2 && faces[1] == faces[0]) faces.erase(faces.begin() + 1);
    if (faces.size() != 1) continue;
    // With one distinct face left, a partner coedge marks a seam, while a free boundary edge has
    // none.
    if (!allowSeams && edge->coedge() && edge->coedge()->partner()) continue;
    OvGePoint3d closest;
    double parameter = 0, distance = 0;
    if (modelerGetEdgePointDistance(edge, point, closest, parameter, distance) != Vorn::eOK) {
      failed = true;
      break;
    }
    if (!bestEdge || distance < bestDistance) {
      bestEdge = edge, bestFace = faces[0], bestClosest = closest, bestParam = parameter, bestDistance = distance;
    }
  }
  if (!failed) {
    if (allowSeams && draftVectorsAtSingularCorner(point, bestFace, referenceDirection, edgeDirection, faceNormal))
      return;
    if (bestEdge && bestFace) {
      COEDGE* coedge = bestEdge->coedge(bestFace);
      if (coedge && modelerGetFaceNormal(bestFace, bestClosest, faceNormal) == Vorn::eOK &&
          !faceNormal.isZeroLength()) {
        // Each reversal flips the parameter's sign, so 2.5 becomes -2.5 when one of edge and
        // coedge is reversed and stays 2.5 when both are.
        double t = bestParam;
        if (bestEdge->sense() == REVERSED) t = -t;
        if (coedge->sense() == REVERSED) t = -t;
        edgeDirection = vectorOf(coedge_in_dir(coedge, t));
        return;
      }
    }
  }
  // Both outputs are set again, since a failed attempt above may already have written faceNormal.
  faceNormal = defaultNormal;
  edgeDirection = referenceDirection;
}

bool modelerGetLastRestoredSATFileScaleInfo(double& units) {
  FileInfo info;
  outcome result = api_get_file_info(info);
  // Written whether or not the call succeeded; the returned flag tells if the value counts.
  units = info.units();
  return modelerReportOutcome(result, nullptr, true, modlintf::kSourceFile, __LINE__);
}
