// Ellipse curves: made, read and edited (centre, axes, radius ratio) on the
// kernel ellipse of a curve entity's edge.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// Lower limit for lengths, angle spans and cosines in the checks below; a smaller value counts as
// zero.
constexpr double kTol = 1e-7;
// The square of kTol, compared with len_sq() so that no square root is needed.
constexpr double kTolSq = 9.999999999999998e-15;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;


// The ellipse of the curve's edge; null for a curve that is no ellipse.
ELLIPSE* ellipseOf(const ENTITY* curve) {
  EDGE* edge = entityToEdge(curve);
  CURVE* c = edge ? edge->geometry() : nullptr;
  return c && is_ELLIPSE(c) ? static_cast<ELLIPSE*>(c) : nullptr;
}

// Shows nothing when the host has given no print callback. The text goes in as the argument of a
// fixed format, so a percent sign inside it is not read as a format code.
void printMessage(unsigned id) {
  const modlintf::HostCallbacks& host = modlintf::host();
  if (host.print) host.print(u"%s", modelerMessageText(id).c_str());
}

// The edge's range, read before an edit, and the vertices put back onto the
// changed curve at those parameters afterwards.
template <class F>
void editKeepingParams(ENTITY* curve, F&& change, bool normalise) {
  // The change passed in may use the edge's geometry without a test of its own, because it runs
  // only after ellipseOf() has found an ellipse here.
  EDGE* edge = entityToEdge(curve);
  if (!ellipseOf(curve)) return;
  double start = 0, end = 0;
  modelerGetCurveParams(curve, start, end);
  // A change that returns false has refused or failed, so neither the range nor the ratio is
  // touched afterwards.
  if (!change()) return;
  setEdgeParamRange(edge, start, end);
  if (normalise) modelerNormalizeRadiusRatio(curve);
}
}  // namespace

// Makes an edge and, if asked, a wire body around it. Null comes back for a zero normal or major
// axis, an empty angle range, a ratio up to 1e-7, axes that are not perpendicular, or a kernel
// failure. A ratio above 1 is accepted: the wire body has it normalised at the end, while a bare
// edge is returned with the ratio as given.
ENTITY* modelerCreateEllipse(const OvGePoint3d& centre, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                             double radiusRatio, double startAngle, double endAngle, int makeWire) {
  const vector n = vectorOf(normal), major = vectorOf(majorAxis);
  if (n.len_sq() <= kTolSq || major.len_sq() <= kTolSq || std::fabs(startAngle - endAngle) <= kTol ||
      radiusRatio <= kTol)
    return nullptr;
  // A span longer than one turn is cut to one full turn from the start: 0 to 7 becomes 0 to 6.283.
  if (endAngle - startAngle > kTwoPi) endAngle = startAngle + kTwoPi;
  const unit_vector unitNormal = normalise(n);
  // Both vectors have unit length here, so the product is the cosine of their angle and the test
  // doesn't depend on how long the major axis is.
  if (std::fabs(unitNormal % normalise(major)) >= kTol) return nullptr;
  EDGE* edge = nullptr;
  outcome result =
      api_mk_ed_ellipse(positionOf(centre), unitNormal, major, radiusRatio, startAngle, endAngle, edge);
  const std::u16string context = modelerMessageText(modlmsg::kEllipseFailed);
  if (!modelerReportOutcome(result, context.c_str(), true, crvutil::kAcisSourceFile, __LINE__)) return nullptr;
  if (!makeWire) return edge;
  BODY* body = nullptr;
  result = api_make_ewire(1, &edge, body, nullptr);
  const std::u16string wireContext = modelerMessageText(modlmsg::kWireFailed);
  if (!modelerReportOutcome(result, wireContext.c_str(), true, crvutil::kAcisSourceFile, __LINE__)) {
    // No body has taken the edge over at this point, so it has to be deleted here or it would be
    // left behind.
    api_del_entity(edge);
    return nullptr;
  }
  modelerNormalizeRadiusRatio(body);
  return body;
}

// Makes no new entity: the caller gets its own body back, with the radius ratio changed in place
// if it was above 1.
ENTITY* modelerCreateEllipseFromBody(BODY* body) {
  if (!body || !isEllipse(body)) return nullptr;
  modelerNormalizeRadiusRatio(body);
  return body;
}

// Keeps the major axis the longer one by swapping the axes when the ratio exceeds 1. With a major
// axis of length 2 and ratio 1.5 the minor radius is 3, so the new major axis has length 3 along
// the old minor direction and the ratio becomes 1/1.5 = 0.667, which gives the old radius of 2
// back. A ratio of exactly 1 is left alone.
void modelerNormalizeRadiusRatio(ENTITY* curve) {
  ELLIPSE* e = curve ? ellipseOf(curve) : nullptr;
  if (!e || e->radius_ratio() <= 1.0) return;
  EDGE* edge = entityToEdge(curve);
  kernel_frame(bb_normal, [&] {
    ELLIPSE* k = static_cast<ELLIPSE*>(edge->geometry());
    // Read before the axis is changed, since both the new axis and the new ratio come from the old
    // value.
    const double r = k->radius_ratio();
    k->set_major_axis(r * (k->normal() * k->major_axis()));
    static_cast<ELLIPSE*>(edge->geometry())->set_radius_ratio(1.0 / r);
  });
}

// Does nothing for a curve that is no ellipse. A ratio above 1 may be passed; the normalising call
// then swaps the axes, so the ratio read back is the inverse of the one set.
void modelerSetRadiusRatio(ENTITY* curve, double ratio) {
  EDGE* edge = entityToEdge(curve);
  if (!ellipseOf(curve)) return;
  kernel_frame(bb_normal, [&] { static_cast<ELLIPSE*>(edge->geometry())->set_radius_ratio(ratio); });
  modelerNormalizeRadiusRatio(curve);
}

// Has no ellipse test, so it sets the range of whatever curve the edge carries; without an edge it
// does nothing and still returns eOK.
Vorn::ErrorStatus modelerSetEllipseParam(ENTITY* curve, double start, double end) {
  EDGE* edge = entityToEdge(curve);
  if (edge) setEdgeParamRange(edge, start, end);
  return Vorn::eOK;
}

// For a curve that is no ellipse the outputs keep the values the caller gave them. The length of
// the major axis is the major radius, so the minor radius is that length times the ratio.
void modelerGetEllipseDefnData(const ENTITY* curve, OvGePoint3d& centre, OvGeVector3d& normal,
                               OvGeVector3d& majorAxis, double& ratio, double& start, double& end) {
  ELLIPSE* e = ellipseOf(curve);
  if (!e) return;
  centre = pointOf(e->centre());
  normal = vectorOf(e->normal());
  majorAxis = vectorOf(e->major_axis());
  ratio = e->radius_ratio();
  modelerGetCurveParams(curve, start, end);
}

// A full ellipse gives the centre and the ends of both axes; an arc gives the centre, start,
// middle and end, and leaves p5 as it was.
void modelerGetEllipseDefnPts(const ENTITY* curve, int fullEllipse, OvGePoint3d& p1, OvGePoint3d& p2,
                              OvGePoint3d& p3, OvGePoint3d& p4, OvGePoint3d& p5) {
  ELLIPSE* e = ellipseOf(curve);
  if (!e) return;
  kernel_frame(bb_none, [&] {
    const ::curve& eq = e->equation();
    p1 = pointOf(e->centre());
    if (fullEllipse) {
      // Parameters 0 and pi are the ends of the major axis, pi/2 and 3pi/2 those of the minor one.
      // With centre (0,0), major axis (2,0) and ratio 0.5 the points are (2,0), (-2,0), (0,1) and
      // (0,-1).
      p2 = pointOf(eq.eval_position(0));
      p3 = pointOf(eq.eval_position(kPi));
      p4 = pointOf(eq.eval_position(kHalfPi));
      p5 = pointOf(eq.eval_position(kThreeHalfPi));
      return;
    }
    double start = 0, end = 0;
    modelerGetCurveParams(curve, start, end);
    // A reversed edge runs against its curve, so the edge's parameters are negated before the
    // curve is evaluated: 0.5 to 1.5 becomes -0.5 to -1.5, with the middle at -1.
    if (entityToEdge(curve)->sense() == REVERSED) {
      start = -start;
      end = -end;
    }
    p2 = pointOf(eq.eval_position(start));
    p3 = pointOf(eq.eval_position((start + end) / 2));
    p4 = pointOf(eq.eval_position(end));
  });
}

void modelerGetEllipseMinorAxis(const ENTITY* curve, OvGeVector3d& minor) {
  ELLIPSE* e = ellipseOf(curve);
  // Normal times major axis has the major radius as its length, and the ratio scales it to the
  // minor one: normal (0,0,1), major axis (4,0,0) and ratio 0.5 give (0,2,0).
  if (e) minor = vectorOf(e->radius_ratio() * (e->normal() * e->major_axis()));
}

// 0.0 stands for a curve that is no ellipse; modelerCreateEllipse accepts no ratio that small.
double modelerGetEllipseRadiusRatio(const ENTITY* curve) {
  ELLIPSE* e = ellipseOf(curve);
  return e ? e->radius_ratio() : 0.0;
}

// Moving the centre leaves the axes and their ratio alone, so no normalising is asked for.
void modelerSetEllipseCenter(ENTITY* curve, const OvGePoint3d& centre) {
  EDGE* edge = entityToEdge(curve);
  editKeepingParams(
      curve,
      [&] {
        return kernel_frame(bb_normal, [&] {
                 static_cast<ELLIPSE*>(edge->geometry())->set_centre(positionOf(centre));
               }).ok();
      },
      false);
}

// Option 1 takes the vector as the new major axis and keeps the ratio, so the minor radius scales
// along. Otherwise the axis keeps its line, and just the length of the vector along it is used.
void modelerSetMajorAxis(ENTITY* curve, const OvGeVector3d& axis, EditOption option) {
  EDGE* edge = entityToEdge(curve);
  if (!ellipseOf(curve)) return;
  const vector v = vectorOf(axis);
  if (v.len() < kTol) printMessage(modlmsg::kZeroMajorAxis);
  editKeepingParams(
      curve,
      [&] {
        if (option == 1)
          return kernel_frame(bb_normal, [&] { static_cast<ELLIPSE*>(edge->geometry())->set_major_axis(v); }).ok();
        ELLIPSE* e = static_cast<ELLIPSE*>(edge->geometry());
        const double a = e->major_axis().len(), r = e->radius_ratio();
        const vector u = e->major_axis() / a;
        // The part of the given vector that lies along the present major axis; a vector
        // perpendicular to it gives no usable length and is refused.
        const double d = u % v;
        if (d > -kTol && d < kTol) {
          printMessage(modlmsg::kZeroMajorAxis);
          return false;
        }
        return kernel_frame(bb_normal, [&] {
                 static_cast<ELLIPSE*>(edge->geometry())->set_major_axis(d * u);
                 // Keeps the minor radius a * r while the major one changes. With a = 4 and r =
                 // 0.5 it is 2, so d = 5 gives ratio 0.4, and d = 1 gives ratio 2, which the
                 // normalising afterwards turns into a major radius of 2 and ratio 0.5.
                 static_cast<ELLIPSE*>(edge->geometry())->set_radius_ratio(a * r / d);
               }).ok();
      },
      true);
}

void modelerSetMinorAxis(ENTITY* curve, const OvGeVector3d& axis, EditOption option) {
  EDGE* edge = entityToEdge(curve);
  if (!ellipseOf(curve)) return;
  const vector v = vectorOf(axis);
  if (v.len() < kTol) printMessage(modlmsg::kZeroMinorAxis);
  editKeepingParams(
      curve,
      [&] {
        ELLIPSE* e = static_cast<ELLIPSE*>(edge->geometry());
        if (option == 1) {
          const vector u = normalise(v);
          // The ratio is kept, so the major radius follows from the minor one: length 1 at ratio
          // 0.5 gives 2. Minor direction times normal points along the major axis, as (0,1,0)
          // times (0,0,1) gives (1,0,0).
          const vector major = (u * e->normal()) * (v.len() / e->radius_ratio());
          return kernel_frame(bb_normal, [&] {
                   static_cast<ELLIPSE*>(edge->geometry())->set_major_axis(major);
                 }).ok();
        }
        // The present minor direction; it has no length if the major axis is zero or parallel to
        // the normal, and the division by its length below needs one.
        const vector c = e->normal() * e->major_axis();
        if (c.len() < kTol) {
          printMessage(modlmsg::kNoMinorDirection);
          return false;
        }
        const double d = (v % c) / c.len();
        if (d > -kTol && d < kTol) {
          printMessage(modlmsg::kZeroMinorAxis);
          return false;
        }
        // The major axis stays and the ratio takes up the change: d = 2 on a major radius of 4
        // gives 0.5, while d = 6 gives 1.5 and leads to swapped axes when normalised.
        const double ratio = d / e->major_axis().len();
        return kernel_frame(bb_normal, [&] {
                 static_cast<ELLIPSE*>(edge->geometry())->set_radius_ratio(ratio);
               }).ok();
      },
      true);
}
