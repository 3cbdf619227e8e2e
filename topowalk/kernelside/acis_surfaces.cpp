// Face surfaces as host surfaces: the face itself as an external bounded
// surface, and the face converted to B-spline faces.
#include <algorithm>
#include <cmath>
#include <new>

#include "host/geexternalboundedsurface.h"
#include "host/gematrix3d.h"
#include "host/genurbsurface.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/frame.h"
#include "kernel/pcurves.h"
#include "kernel/surface_conversion.h"
#include "kernel/surfaces.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"

namespace topowalk {

namespace {

// Turns a kernel face into host surfaces in three forms: a bounded surface around a copy of the
// face, an array of bounded surfaces over the face's B-spline conversion, and one NURBS fitted
// over the region of the face's box. The entry points return 0 or an error code and turn away
// whatever is not a face. The array form works on a temporary sheet body, which is cleared of
// unsuitable pcurves, converted, and deleted with its conversion before the return. The single
// NURBS is fitted in body coordinates and then moved to model space.
constexpr int kNothingMade = 5;
constexpr int kNoMemory = 6;

// Takes the pointer by reference and nulls it, so a second call for the same variable does
// nothing. The outcome of the deletion is dropped, and callers keep the status they already have.
void deleteBody(BODY*& body) {
  if (body == nullptr) return;
  kernel_frame(bb_normal, [&] { return api_del_entity(body); });
  body = nullptr;
}

// Keeps kernel logging off while it lives, then puts it back as it was.
class LoggingOff {
 public:
  // The old state is read in the initializer, before the body switches logging off; the other
  // order would record the wrong state.
  LoggingOff() : was_(application_logging_on() != 0) { api_logging(false); }
  ~LoggingOff() { api_logging(was_); }

 private:
  bool was_;
};

// The host property bits of a direction's form, rationality and poles.
// The box in body coordinates that holds a model-space box of a body placed
// by t: the box of its corners taken back through t.
box bodyBox(const AcisBox& b, const transf& t) {
  const transf back = t.inverse();
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  // The three bits of corner pick the high or low end per axis: corner 5 is binary 101 and gives
  // xhi, ylo, zhi. All eight are needed because a rotation can make any of them the extreme one: a
  // unit square turned by 45 degrees spans about 1.41, which two opposite corners alone can miss.
  for (int corner = 0; corner < 8; ++corner) {
    position p((corner & 1) ? b.xhi : b.xlo, (corner & 2) ? b.yhi : b.ylo, (corner & 4) ? b.zhi : b.zlo);
    p *= back;
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p.coordinate(i));
      hi[i] = std::max(hi[i], p.coordinate(i));
    }
  }
  return box(position(lo[0], lo[1], lo[2]), position(hi[0], hi[1], hi[2]));
}

// Form 0 is open, 1 closed and any other value periodic; a poles value outside 0 to 2 counts as
// poles at both ends. Form 2, rational 1, poles 0 gives kPeriodic, kRational and kNoPoles
// together.
int propertyBits(int form, int rational, int poles) {
  int bits = form == 0 ? OvGeNurbSurface::kOpen : form == 1 ? OvGeNurbSurface::kClosed : OvGeNurbSurface::kPeriodic;
  if (rational != 0) bits |= OvGeNurbSurface::kRational;
  switch (poles) {
    case 0:
      bits |= OvGeNurbSurface::kNoPoles;
      break;
    case 1:
      bits |= OvGeNurbSurface::kPoleAtMin;
      break;
    case 2:
      bits |= OvGeNurbSurface::kPoleAtMax;
      break;
    default:
      bits |= OvGeNurbSurface::kPoleAtBoth;
      break;
  }
  return bits;
}

}  // namespace

// Changes the sheet in place, so it must be given a body the caller may alter. A pcurve stays only
// when both the face's surface and the surface the pcurve refers to are splines; others are taken
// off their coedges before the conversion.
void acisPrepareSheetPcurves(BODY* sheet) {
  AcisBrepFaceTraverser faces;
  faces.setRoot(sheet);
  for (; !faces.done(); faces.next()) {
    FACE* face = static_cast<FACE*>(faces.current());
    if (face == nullptr) break;
    const SURFACE* g = face->geometry();
    const bool splineFace = g != nullptr && g->identity(2) == SPLINE_TYPE;
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
      COEDGE* first = loop->start();
      COEDGE* c = first;
      while (c != nullptr) {
        if (PCURVE* p = c->geometry()) {
          const bool splineCurve = p->equation().surf().type() == spline_type;
          if (!(splineFace && splineCurve)) kernel_frame(bb_normal, [&] { c->set_geometry(nullptr); });
        }
        c = c->next();
        // The coedges of a closed loop form a ring, so the walk ends on meeting the first again;
        // an open chain ends at null instead.
        if (c == first) break;
      }
    }
  }
}

// The surface argument is written only on success, and the new object then belongs to the caller.
int acisFaceSurface(FACE* face, OvGeSurface*& surface) {
  if (face == nullptr || acisEntityKind(face) != kKindFace) return kNoFirstElement;
  if (face->geometry() == nullptr) return kNoGeometry;
  OvGeExternalBoundedSurface* made =
      new (std::nothrow) OvGeExternalBoundedSurface(face, OvGe::kSolidKernelEntity, true);
  if (made == nullptr) return kNoMemory;
  // The copy of the face the surface holds could not be made.
  if (!made->isDefined()) {
    delete made;
    return kNothingMade;
  }
  surface = made;
  return 0;
}

// On return, count is the length of the array and surfaces the array itself, both the caller's to
// release. A conversion without faces gives status 0, count 0 and a null array.
int acisFaceTrimmedNurbs(FACE* face, unsigned& count, OvGeExternalBoundedSurface**& surfaces) {
  count = 0;
  surfaces = nullptr;
  if (face == nullptr || acisEntityKind(face) != kKindFace) return kNoFirstElement;
  // Lives to the end of the function, so each return below restores the logging state.
  LoggingOff logging;
  BODY* sheet = nullptr;
  BODY* splines = nullptr;
  FACE* faces[] = {face};
  // The steps below strip pcurves and delete bodies, so they work on this sheet and not on the
  // body the face belongs to.
  outcome made = kernel_frame(bb_normal, [&] { return api_sheet_from_ff(1, faces, sheet); });
  if (!made.ok() || sheet == nullptr) {
    deleteBody(sheet);
    return kNothingMade;
  }
  acisPrepareSheetPcurves(sheet);
  outcome converted = kernel_frame(bb_normal, [&] { return api_convert_to_spline(sheet, splines); });
  if (!converted.ok() || splines == nullptr) {
    deleteBody(splines);
    deleteBody(sheet);
    return kNothingMade;
  }
  AcisBrepFaceTraverser walker;
  walker.setRoot(splines);
  unsigned n = 0;
  for (; !walker.done(); walker.next()) ++n;
  // The counting pass has used up the walk; without the rewind the loop below would find the
  // walker done.
  walker.reset();
  int status = 0;
  if (n > 0) {
    // The empty parentheses null every slot, so slots not reached after a failure can be told from
    // filled ones.
    surfaces = new (std::nothrow) OvGeExternalBoundedSurface*[n]();
    if (surfaces == nullptr) status = kNoMemory;
  }
  for (unsigned i = 0; status == 0 && i < n && !walker.done(); ++i, walker.next()) {
    FACE* f = static_cast<FACE*>(walker.current());
    if (f->geometry() == nullptr) {
      status = kNothingMade;
      break;
    }
    surfaces[i] = new (std::nothrow) OvGeExternalBoundedSurface(f, OvGe::kSolidKernelEntity, true);
    if (surfaces[i] == nullptr) {
      status = kNoMemory;
      break;
    }
    if (!surfaces[i]->isDefined()) {
      delete surfaces[i];
      surfaces[i] = nullptr;
      status = kNothingMade;
      break;
    }
  }
  // Set after a part-way failure too, so that the caller can release the surfaces already made;
  // the remaining slots are null.
  if (surfaces != nullptr) count = n;
  // The surfaces hold copies of their faces, so the temporary bodies can go while the surfaces
  // live on.
  deleteBody(splines);
  deleteBody(sheet);
  return status;
}

int acisFaceSurfaceAsNurb(FACE* face, OvGeNurbSurface& nurb, double requested, double& achieved) {
  if (face == nullptr || acisEntityKind(face) != kKindFace) return kNoFirstElement;
  SURFACE* g = face->geometry();
  if (g == nullptr) return kNoGeometry;
  AcisBox faceBox;
  int status = acisEntityBox(face, faceBox);
  if (status != 0) return status;
  // The box is in model space and the surface in body coordinates: the
  // spline is made there and then placed in model space.
  OvGeMatrix3d placed;
  double scale = 1;
  const bool moved = acisModelMatrix(face, placed, scale);
  // The tolerance is asked for in model space but the fit runs in body coordinates. With scale 2,
  // a request of 0.01 becomes 0.005, and a reached 0.004 is reported below as 0.008.
  requested /= scale;
  const box region = moved ? bodyBox(faceBox, *acisModelTransf(face))
                           : box(position(faceBox.xlo, faceBox.ylo, faceBox.zlo),
                                 position(faceBox.xhi, faceBox.yhi, faceBox.zhi));
  bs3_surface spline = nullptr;
  double reached = 0;
  outcome r =
      kernel_frame(bb_normal, [&] { spline = bs3_surface_make_sur(g->equation(), region, requested, reached); });
  if (!r.ok() || spline == nullptr) return kNothingMade;
  achieved = reached;
  int dim = 0, rationalU = 0, rationalV = 0, formU = 0, formV = 0, polesU = 0, polesV = 0, numU = 0, numV = 0;
  int degreeU = 0, degreeV = 0, knotCountU = 0, knotCountV = 0;
  position* points = nullptr;
  double* weights = nullptr;
  double* knotsU = nullptr;
  double* knotsV = nullptr;
  bs3_surface_to_array(spline, dim, rationalU, rationalV, formU, formV, polesU, polesV, numU, numV, points, weights,
                       degreeU, knotCountU, knotsU, degreeV, knotCountV, knotsV);
  if (dim != 3) {
    status = kNothingMade;
  } else {
    OvGePoint3d* controls = new (std::nothrow) OvGePoint3d[numU * numV];
    if (controls == nullptr) {
      status = kNothingMade;
    } else {
      // The poles are copied as one flat run in the kernel's order; 4 by 3 poles make 12 points.
      for (int i = 0; i < numU * numV; ++i) controls[i] = OvGePoint3d(points[i].x(), points[i].y(), points[i].z());
      OvGeKnotVector u(knotCountU, knotsU, OvGeKnotVector::globalKnotTolerance);
      OvGeKnotVector v(knotCountV, knotsV, OvGeKnotVector::globalKnotTolerance);
      nurb.set(degreeU, degreeV, propertyBits(formU, rationalU, polesU), propertyBits(formV, rationalV, polesV), numU,
               numV, controls, weights, u, v, OvGeContext::gTol);
      delete[] controls;
      if (moved) {
        nurb.transformBy(placed);
        achieved *= scale;
      }
    }
  }
  // The arrays filled by bs3_surface_to_array are released here whether or not the NURBS was set;
  // an array left null is harmless to delete.
  delete[] points;
  delete[] weights;
  delete[] knotsU;
  delete[] knotsV;
  bs3_surface_delete(spline);
  return status;
}

}  // namespace topowalk
