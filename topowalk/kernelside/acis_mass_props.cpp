// Mass properties over the kernel's volume integrals, areas with the
// kernel's accuracy retry, perimeters over the walkers.
#include "topowalk/kernelside/acis_mass_props.h"

#include <cmath>

#include "kernel/construct.h"
#include "kernel/curves.h"
#include "kernel/frame.h"
#include "kernel/massprops.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"
#include "topowalk/public/brmassprops.h"

namespace topowalk {

namespace {

// Measures bodies, faces and edges through the kernel and hands back 0 or a status code.
// Perimeters are built in layers: a lump walks its shells, a shell its faces, a face its loops and
// a loop its edges, all adding into one running sum that acisEdgeLength alone increases. A body
// skips the layers and walks its edges directly. acisPerimeter sets the sum to zero first; the
// functions below it add to whatever they are given.
constexpr int kKernelFailed = 5;
constexpr int kAccuracyNotReached = 49018;

// Sums the walk's elements with the per-element function; the first
// failure stops the sum.
template <class Walker, class F>
int sumWalk(ENTITY* root, double& sum, F&& each) {
  // Lengths added before a failure stay in sum, so the status must be checked before sum is used.
  // A walk that is done at once returns 0 and leaves sum as it was.
  Walker walker;
  walker.setRoot(root);
  while (!walker.done()) {
    if (int status = each(walker.current(), sum); status != 0) return status;
    walker.next();
  }
  return 0;
}

}  // namespace

int acisMassProps(BODY* body, OvBrMassProps& props, double density, double requested, double& achieved,
                  int selector) {
  if (body == nullptr || acisEntityKind(body) != kKindBody) return kNoFirstElement;
  double volume = 0;
  position centre;
  tensor inertia;
  double principal[3] = {0, 0, 0};
  unit_vector axes[3];
  double reached = 0;
  // A trial block undoes what the integration changes in the model; the results leave it through
  // the captured locals.
  outcome r = kernel_frame(bb_trial, [&] {
    // The projection plane goes through the middle of the body's box, normal to z: a box from
    // (0,0,0) to (10,4,2) gives the root (5,2,1). An empty box has no middle and falls back to the
    // default position.
    box b = get_body_box(body);
    position root = b.empty() ? position()
                                : position((b.low().x() + b.high().x()) / 2, (b.low().y() + b.high().y()) / 2,
                                           (b.low().z() + b.high().z()) / 2);
    return api_body_mass_pr(body, root, unit_vector(0, 0, 1), selector, requested, volume, centre, inertia, principal,
                            axes, reached, false);
  });
  // Nothing has been written to props or achieved yet, so a failure leaves both as the caller had
  // them.
  if (!r.ok()) return kKernelFailed;
  achieved = reached;
  props.volume = volume;
  props.mass = volume * density;
  props.centroid = OvGePoint3d(centre.x(), centre.y(), centre.z());
  for (int i = 0; i < 3; ++i) {
    props.momInertia[i] = inertia.element(i, i);
    // At unit density the mass equals the volume, so density cancels out of the radius: inertia
    // 200 over volume 8 gives 5. A zero or negative volume gives 0 instead of a division by zero
    // or the root of a negative number.
    props.radiiGyration[i] = volume > 0 ? std::sqrt(props.momInertia[i] / volume) : 0;
    props.prinMoments[i] = principal[i];
    props.prinAxes[i] = OvGeVector3d(axes[i].x(), axes[i].y(), axes[i].z());
  }
  // The products are stored in the order xy, yz, zx.
  props.prodInertia[0] = inertia.element(0, 1);
  props.prodInertia[1] = inertia.element(1, 2);
  props.prodInertia[2] = inertia.element(2, 0);
  return 0;
}

int acisArea(ENTITY* entity, double& area, const double* requested, double* achieved) {
  if (entity == nullptr) return kNoFirstElement;
  QVR_MASSPROP props;
  props.set_accuracy(requested != nullptr ? *requested : 0.001);
  props.set_data(entity);
  double reached = 0;
  outcome r = props.compute_area(area, reached);
  // The accuracy error alone earns a second try; another failure goes straight to the error
  // return.
  if (!r.ok() && r.error_number() == kAccuracyNotReached) {
    props.set_accuracy(0.01);
    r = props.compute_area(area, reached);
  }
  // Written before the outcome is checked, so the caller gets a value on failure too.
  if (achieved != nullptr) *achieved = reached;
  if (!r.ok()) {
    area = 0;
    return kKernelFailed;
  }
  return 0;
}

int acisEdgeLength(EDGE* edge, double& sum) {
  if (edge == nullptr || acisEntityKind(edge) != kKindEdge) return kNoFirstElement;
  CURVE* c = edge->geometry();
  if (c == nullptr) return kNoGeometry;
  outcome r = kernel_frame(bb_normal, [&] {
    double start = edge->start_param(), end = edge->end_param();
    // A reversed edge runs against its curve, so its range is negated and swapped to the curve's
    // own: 2 to 5 on the edge is -5 to -2 on the curve.
    if (edge->sense() == REVERSED) {
      double s = -end;
      end = -start;
      start = s;
    }
    // Lengths in model space: the body's placement scales them.
    const transf* t = acisModelTransf(edge);
    // acisModelTransf gives null for a missing or identity placement, hence the factor 1. With a
    // scaling of 2, a curve length of 3 adds 6.
    sum += std::fabs(c->equation().length(start, end)) * (t != nullptr ? t->scaling() : 1.0);
  });
  return r.ok() ? 0 : kNoGeometry;
}

int acisLoopPerimeter(LOOP* loop, double& sum) {
  return sumWalk<AcisLoopEdgeTraverser>(loop, sum, [](ENTITY* e, double& s) {
    return acisEdgeLength(static_cast<EDGE*>(e), s);
  });
}

int acisFacePerimeter(FACE* face, double& sum) {
  if (face == nullptr) return kNoFirstElement;
  return sumWalk<AcisFaceLoopTraverser>(face, sum, [](ENTITY* l, double& s) {
    return acisLoopPerimeter(static_cast<LOOP*>(l), s);
  });
}

int acisShellPerimeter(SHELL* shell, double& sum) {
  return sumWalk<AcisShellFaceTraverser>(shell, sum, [](ENTITY* f, double& s) {
    return f == nullptr ? kNoFirstElement : acisFacePerimeter(static_cast<FACE*>(f), s);
  });
}

int acisLumpPerimeter(LUMP* lump, double& sum) {
  return sumWalk<AcisComplexShellTraverser>(lump, sum, [](ENTITY* sh, double& s) {
    return acisShellPerimeter(static_cast<SHELL*>(sh), s);
  });
}

// An edge shared by two faces counts once here but once per face in the lump and shell sums: a
// unit cube gives 12 as a body and 24 as a shell.
int acisBodyPerimeter(BODY* body, double& sum) {
  return sumWalk<AcisBrepEdgeTraverser>(body, sum, [](ENTITY* e, double& s) {
    return acisEdgeLength(static_cast<EDGE*>(e), s);
  });
}

int acisPerimeter(ENTITY* entity, double& perimeter, const double* requested, double* achieved) {
  perimeter = 0;
  if (achieved != nullptr && requested != nullptr) *achieved = *requested;
  switch (acisEntityKind(entity)) {
    case kKindBody: return acisBodyPerimeter(static_cast<BODY*>(entity), perimeter);
    case kKindLump: return acisLumpPerimeter(static_cast<LUMP*>(entity), perimeter);
    case kKindShell: return acisShellPerimeter(static_cast<SHELL*>(entity), perimeter);
    case kKindFace: return acisFacePerimeter(static_cast<FACE*>(entity), perimeter);
    case kKindLoop: return acisLoopPerimeter(static_cast<LOOP*>(entity), perimeter);
    case kKindEdge: return acisEdgeLength(static_cast<EDGE*>(entity), perimeter);
    // Kinds without a perimeter, such as a vertex, succeed with 0.
    default: return 0;
  }
}

}  // namespace topowalk
