/*
 * Decides how two loop edges meet and on which side of another loop an edge runs beside a contact.
 * The classifiers put the contact points in a and b and return where they sit on the reference
 * edge; probeSide() can take such a contact, step a little along the edge and ask pointInLoop()
 * about that spot. Arc edges become circles through bulgeMidpoint(). Tolerances are mostly
 * relative: an edge size, held in a fixed range, times the caller's k. Nothing is stored between
 * calls, though the global OvGeContext::gTol is read.
 */
#include "multiloop/planartests.h"

#include <cmath>
#include <memory>

#include "host/gecircarc2d.h"
#include "host/gelineseg2d.h"
#include "multiloop/loopgeom.h"

namespace mloop {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kTinyRadius = 1e-15;

// Tiny edges thus don't get a vanishing tolerance and huge ones don't swallow nearby points. A
// size of 200 with k = 1e-6 gives a tolerance of 2e-4.
double clampSize(double s) { return s > 1e6 ? 1e6 : (s < 1e-5 ? 1e-5 : s); }

bool equalUnder(const OvGePoint2d& a, const OvGePoint2d& b, const OvGeTol& tol) { return a.isEqualTo(b, tol); }

OvGeCircArc2d arcOf(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge) {
  OvGeCircArc2d arc;
  arc.set(p1, bulgeMidpoint(p1, p2, bulge), p2);
  return arc;
}

// Classifies two contacts a, b on the reference edge (r1, r2) after putting a
// nearer to r1.
EdgeContact classifyPair(const OvGePoint2d& r1, const OvGePoint2d& r2, OvGePoint2d& a, OvGePoint2d& b,
                         const OvGeTol& tol) {
  if (r1.distanceTo(a) > r1.distanceTo(b)) std::swap(a, b);
  if (equalUnder(a, r1, tol)) return equalUnder(b, r2, tol) ? kPairSpansEdge : kPairFromStart;
  return equalUnder(b, r2, tol) ? kPairToEnd : kPairInside;
}

EdgeContact classifyOne(const OvGePoint2d& r1, const OvGePoint2d& r2, const OvGePoint2d& a, const OvGeTol& tol) {
  if (equalUnder(a, r1, tol)) return kPointAtStart;
  if (equalUnder(a, r2, tol)) return kPointAtEnd;
  return kPointInside;
}

}  // namespace

// Moves from the chord's middle by |b| times half the chord, to the right of the direction p1 to
// p2 when b is positive. From (0, 0) to (2, 0), b = 0.5 gives (1, -0.5).
OvGePoint2d bulgeMidpoint(const OvGePoint2d& p1, const OvGePoint2d& p2, double b) {
  return {(p1.x + p2.x + b * (p2.y - p1.y)) / 2, (p1.y + p2.y - b * (p2.x - p1.x)) / 2};
}

EdgeContact classifySegmentSegment(const OvGePoint2d& p1, const OvGePoint2d& p2, const OvGePoint2d& p3,
                                   const OvGePoint2d& p4, OvGePoint2d& a, OvGePoint2d& b, double k) {
  const OvGeTol& g = OvGeContext::gTol;
  if (p1.isEqualTo(p2, g) || p3.isEqualTo(p4, g)) return kNoContact;
  // Both segments are moved so that p1 is the origin, which keeps digits in the intersection when
  // the edges lie far from it; the shift is added back to the results.
  const OvGeVector2d shift = p1.asVector();
  OvGeLineSeg2d ref(OvGePoint2d(), p2 - p1);
  OvGeLineSeg2d other(p3 - shift, p4 - shift);
  double s = std::fmax(std::fmax(std::fabs(p2.x - p1.x), std::fabs(p2.y - p1.y)),
                       std::fmax(std::fabs(p4.x - p3.x), std::fabs(p4.y - p3.y)));
  s = clampSize(s);
  const OvGeTol tol(s * k, s * k);
  OvGeTol fine;
  fine = OvGeTol(fine.equalPoint() * s, fine.equalVector() * s);

  // Overlap goes first because segments on one line share a stretch, not a single point. overlap()
  // hands over its result, which the unique_ptr frees.
  OvGeLinearEnt2d* overlap = nullptr;
  if (ref.overlap(other, overlap, fine) && overlap != nullptr) {
    std::unique_ptr<OvGeLinearEnt2d> owned(overlap);
    OvGePoint2d start, end;
    owned->hasStartPoint(start);
    owned->hasEndPoint(end);
    a = start + shift;
    b = end + shift;
    return classifyPair(p1, p2, a, b, tol);
  }
  if (!ref.intersectWith(other, a, fine)) return kNoContact;
  a += shift;
  return classifyOne(p1, p2, a, tol);
}

EdgeContact classifySegmentArc(const OvGePoint2d& s1, const OvGePoint2d& s2, const OvGePoint2d& a1,
                               const OvGePoint2d& a2, double bulge, OvGePoint2d& a, OvGePoint2d& b,
                               bool segmentIsReference, double k) {
  const OvGeCircArc2d arc = arcOf(a1, a2, bulge);
  if (s1.isEqualTo(s2, OvGeContext::gTol) || !(arc.radius() >= kTinyRadius)) return kNoContact;
  const double s = clampSize(std::fmax(std::fmax(std::fabs(s1.x - s2.x), std::fabs(s1.y - s2.y)), arc.radius())) * k;
  const OvGeTol tol(s, s);
  const OvGeTol fine(s * 1e-4, s * 1e-4);
  const OvGePoint2d& r1 = segmentIsReference ? s1 : a1;
  const OvGePoint2d& r2 = segmentIsReference ? s2 : a2;
  bool e1, e2;
  if (segmentIsReference) {
    e1 = equalUnder(s1, a1, tol) || equalUnder(s1, a2, tol);
    e2 = equalUnder(s2, a1, tol) || equalUnder(s2, a2, tol);
  } else {
    e1 = equalUnder(a1, s1, tol) || equalUnder(a1, s2, tol);
    e2 = equalUnder(a2, s1, tol) || equalUnder(a2, s2, tol);
  }
  // With both ends shared the segment is the arc's chord, so the contacts are the ends themselves
  // and no intersection is needed.
  if (e1 && e2) {
    a = r1;
    b = r2;
    return kPairSpansEdge;
  }
  const OvGeLineSeg2d segment(s1, s2);
  int n = 0;
  if (!arc.intersectWith(segment, n, a, b, fine) || n <= 0) return kNoContact;
  if (n == 1) {
    // A shared end outranks the computed point, which can drift off the end where segment and arc
    // meet at a shallow angle.
    if (e1) return kPointAtStart;
    if (e2) return kPointAtEnd;
    return classifyOne(r1, r2, a, tol);
  }
  EdgeContact pair = classifyPair(r1, r2, a, b, tol);
  if (pair != kPairInside) return pair;
  // A grazing segment can still cut the circle twice. With radius 10, a segment no longer than 10
  // and k = 1e-6, s is 1e-5; passing 9.999995 from the centre, it gives points about 0.02 apart
  // and counts as tangent.
  if (std::fabs(segment.distanceTo(arc.center(), OvGeContext::gTol) - arc.radius()) < s) return kTangentContact;
  return kPairInside;
}

EdgeContact classifyArcArc(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge1, const OvGePoint2d& p3,
                           const OvGePoint2d& p4, double bulge2, OvGePoint2d& a, OvGePoint2d& b, double k) {
  const OvGeCircArc2d arc1 = arcOf(p1, p2, bulge1);
  const OvGeCircArc2d arc2 = arcOf(p3, p4, bulge2);
  const double r1 = arc1.radius(), r2 = arc2.radius();
  if (!(r1 >= kTinyRadius) || !(r2 >= kTinyRadius)) return kNoContact;
  const double s = clampSize(std::fmax(r1, r2)) * k;
  const OvGeTol tol(s, s);
  const OvGeTol fine(s * 1e-4, s * 1e-4);
  const bool f1 = equalUnder(p1, p3, tol) || equalUnder(p1, p4, tol);
  const bool f2 = equalUnder(p2, p3, tol) || equalUnder(p2, p4, tol);

  // Edges on the same circle need their own branch, as the circles have no separate crossing
  // points. It must precede the shared-ends test below: two arcs that together make a full circle
  // share both ends, yet give kNoContact here.
  if (arc1.center().isEqualTo(arc2.center(), tol) && std::fabs(r1 - r2) < s) {
    // S and E are the ends in counter-clockwise order; a negative bulge runs clockwise, so its
    // ends are exchanged.
    const OvGePoint2d& S1 = bulge1 >= 0 ? p1 : p2;
    const OvGePoint2d& E1 = bulge1 >= 0 ? p2 : p1;
    const OvGePoint2d& S2 = bulge2 >= 0 ? p3 : p4;
    const OvGePoint2d& E2 = bulge2 >= 0 ? p4 : p3;
    if (equalUnder(S1, E2, tol) || equalUnder(E1, S2, tol)) return kNoContact;
    // The overlap begins at a start that lies on the other arc. Arcs over 0 to 90 and 45 to 135
    // degrees give a at 45 and b at 90; with bulge1 positive that is kPairToEnd.
    if (arc2.isOn(S1, tol)) {
      a = S1;
    } else if (arc1.isOn(S2, tol)) {
      a = S2;
    } else {
      return kNoContact;
    }
    b = arc2.isOn(E1, tol) ? E1 : E2;
    return classifyPair(p1, p2, a, b, tol);
  }
  if (f1 && f2) {
    a = p1;
    b = p2;
    return kPairSpansEdge;
  }
  int n = 0;
  if (!arc1.intersectWith(arc2, n, a, b, fine) || n <= 0) return kNoContact;
  if (n == 1) {
    if (f1) return kPointAtStart;
    if (f2) return kPointAtEnd;
    return classifyOne(p1, p2, a, tol);
  }
  EdgeContact pair = classifyPair(p1, p2, a, b, tol);
  if (pair != kPairInside) return pair;
  const double d = arc1.center().distanceTo(arc2.center());
  // Circles touch from outside when d is the sum of the radii and from inside when it is their
  // difference: for radii 5 and 3, at 8 or 2.
  if (std::fabs(d - r2 - r1) < s) return kTangentContact;
  if (std::fabs(d - std::fmax(r1, r2) + std::fmin(r1, r2)) < s) return kTangentContact;
  return kPairInside;
}

void arcEdgeBox(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge, OvGePoint2d& min, OvGePoint2d& max) {
  const double c = (1 / bulge - bulge) / 2;
  const OvGePoint2d centre((p1.x + p2.x - (p2.y - p1.y) * c) / 2, (p1.y + p2.y + (p2.x - p1.x) * c) / 2);
  const double r = p1.distanceTo(centre);
  double t1 = normalizeAngle(std::atan2(p1.y - centre.y, p1.x - centre.x));
  double t2 = normalizeAngle(std::atan2(p2.y - centre.y, p2.x - centre.x));
  if (bulge < 0) std::swap(t1, t2);
  if (t2 < t1) t2 += kTwoPi;
  // Beyond a half turn the whole circle's box is used, which can be larger than the arc needs but
  // leaves no part of it out.
  if (t2 - t1 > M_PI) {
    min.set(centre.x - r, centre.y - r);
    max.set(centre.x + r, centre.y + r);
    return;
  }
  // h reaches from the chord to the arc's farthest point, so the chord and the shifted chord
  // enclose it. From (0, 0) to (2, 0) with bulge 1, h is (0, -1) and the box is (0, -1) to (2, 0).
  const OvGeVector2d h((p2.y - p1.y) * bulge / 2, -(p2.x - p1.x) * bulge / 2);
  const OvGePoint2d q1 = p1 + h, q2 = p2 + h;
  min.set(std::fmin(std::fmin(p1.x, p2.x), std::fmin(q1.x, q2.x)),
          std::fmin(std::fmin(p1.y, p2.y), std::fmin(q1.y, q2.y)));
  max.set(std::fmax(std::fmax(p1.x, p2.x), std::fmax(q1.x, q2.x)),
          std::fmax(std::fmax(p1.y, p2.y), std::fmax(q1.y, q2.y)));
}

namespace {

struct Neighbour {
  bool straight;
  OvGeLineSeg2d line;
  OvGeCircArc2d arc;
  const OvGeCurve2d& curve() const {
    return straight ? static_cast<const OvGeCurve2d&>(line) : static_cast<const OvGeCurve2d&>(arc);
  }
};

Neighbour neighbourEdge(const OvArray<OvGePoint2d>& v, const OvArray<double>& b, int i) {
  Neighbour n;
  n.straight = isStraightEdge(b, i);
  if (n.straight) {
    n.line.set(v[i], v[i + 1]);
  } else {
    n.arc.set(v[i], bulgeMidpoint(v[i], v[i + 1], b[i]), v[i + 1]);
  }
  return n;
}

}  // namespace

int32_t probeSide(const OvGePoint2d& p1, const OvGePoint2d& p2, double bulge, const OvArray<OvGePoint2d>& otherVertices,
                  const OvArray<double>& otherBulges, int e, const OvGePoint2d& contact, double k, int32_t position) {
  const OvGeTol& g = OvGeContext::gTol;
  if (p1.isEqualTo(p2, g)) return kSideUndecided;
  const int edges = otherVertices.length() - 1;
  if (edges < 1 || e < 0 || e >= edges) return kSideUndecided;
  // A contact may sit at a corner, so the edges before and after e are checked too. Indices wrap
  // round the closed loop: with 4 edges and e = 0 the order is 3, 0, 1.
  const int order[3] = {e == 0 ? edges - 1 : e - 1, e, e == edges - 1 ? 0 : e + 1};
  OvGePoint2d probe;

  if (std::fabs(bulge) < kStraightBulge) {
    const OvGeVector2d v = p2 - p1;
    const double len = v.length();
    OvGePoint2d base;
    double sign;
    switch (position) {
      case kAfterStart:
        base = p1, sign = 1;
        break;
      case kBeforeEnd:
        base = p2, sign = -1;
        break;
      case kAfterContact:
        base = contact, sign = 1;
        break;
      case kBeforeContact:
        base = contact, sign = -1;
        break;
      default:
        return kSideUndecided;
    }
    probe = base + v * (2 * k * sign);
    const OvGeLineSeg2d probing(p1, p2);
    for (int idx : order) {
      const Neighbour n = neighbourEdge(otherVertices, otherBulges, idx);
      if (n.straight) {
        if (n.line.distanceTo(probe, g) < k * len && n.line.isColinearTo(probing, OvGeTol(k * len, k * len)))
          return kSideUndecided;
      } else {
        const double r = n.arc.radius();
        if (!(r >= kTinyRadius)) return kSideUndecided;
        if (n.arc.distanceTo(probe, g) < k * r) {
          // Beside an arc the step is taken again from base with a length of 16 * k * r, so it
          // follows the arc's radius and not the edge's length.
          probe = base + v * (16 * k * (r / len) * sign);
          if (n.arc.distanceTo(probe, g) < 1e-10 * r) return kSideUndecided;
        }
      }
    }
  } else {
    const OvGeCircArc2d arc = [&] {
      OvGeCircArc2d a;
      a.set(p1, bulgeMidpoint(p1, p2, bulge), p2);
      return a;
    }();
    const double R = arc.radius();
    const double A = k * R;
    const double w = 1e-10 * R;
    double baseParam;
    bool forward;
    switch (position) {
      case kAfterStart:
        baseParam = arc.paramOf(p1), forward = true;
        break;
      case kBeforeEnd:
        baseParam = arc.paramOf(p2), forward = false;
        break;
      case kAfterContact:
        baseParam = arc.paramOf(contact), forward = true;
        break;
      case kBeforeContact:
        baseParam = arc.paramOf(contact), forward = false;
        break;
      default:
        return kSideUndecided;
    }
    auto pointAt = [&](double length) { return arc.evalPoint(arc.paramAtLength(baseParam, length, forward, w)); };
    probe = pointAt(16 * A);
    for (int idx : order) {
      const Neighbour n = neighbourEdge(otherVertices, otherBulges, idx);
      if (n.straight) {
        if (n.line.distanceTo(probe, g) < w) return kSideUndecided;
        continue;
      }
      const double r3 = n.arc.radius();
      if (!(r3 >= kTinyRadius)) return kSideUndecided;
      const double K = clampSize(std::fmax(R, r3));
      OvGeTol tc;
      tc.setEqualPoint(k * K);
      // On the same circle, with the probe still on the neighbour, the edges run along each other
      // and the probe has no side.
      if (arc.center().isEqualTo(n.arc.center(), tc) && std::fabs(R - r3) < k * K && n.arc.distanceTo(probe, g) < A)
        return kSideUndecided;
      // Touching arcs part slowly, so the step doubles from 2 * A until the probe is off the
      // neighbour: 2A, 4A, 8A and so on. The limit of 101 doublings ends the search if they don't
      // part.
      double length = 2 * A;
      probe = pointAt(length);
      int doublings = 0;
      while (n.arc.distanceTo(probe, g) < w) {
        if (++doublings > 101) return kSideUndecided;
        length *= 2;
        probe = pointAt(length);
      }
    }
  }
  return pointInLoop(probe, otherVertices, otherBulges) ? kSideInside : kSideOutside;
}

double normalizeAngle(double x) {
  if (x - 1 == x) x = 0;
  const double t = x / kTwoPi;
  // Truncation in double: the same as a 32-bit truncation where that fits, and
  // defined for the turns that do not fit.
  double y = (t - std::trunc(t)) * kTwoPi;
  // The order matters: a tiny negative y plus 2*pi can round to exactly 2*pi, which the next line
  // brings to 0. For -pi/2, y is about -1.571 and the result about 4.712.
  if (y < 0) y += kTwoPi;
  if (y >= kTwoPi) y -= kTwoPi;
  return y;
}

double directionAngle(double x1, double y1, double x2, double y2) {
  return normalizeAngle(std::atan2(y2 - y1, x2 - x1));
}

}  // namespace mloop
