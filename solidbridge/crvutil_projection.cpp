// Projection of points and ellipses onto a plane along a direction.
#include "solidbridge/crvutil_projection.h"

#include <cmath>
#include <utility>

namespace {
constexpr double kTol = 1e-7;
constexpr double kTolSq = 9.999999999999998e-15;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;

// The vector moved along d into the plane's directions (normal n).
vector alongIntoPlane(const vector& v, const vector& n, const vector& d) { return v - d * ((n % v) / (n % d)); }

// The point at parameter t of the ellipse with frame axes a = (ax, 0) and
// b = (bx, by), in the frame.
vector frameEllipsePoint(double ax, double bx, double by, double t) {
  return vector(ax * std::cos(t) + bx * std::sin(t), by * std::sin(t), 0);
}
}  // namespace

void projectPointAlongDirection(const position& p, const position& origin, const vector& n, const vector& d,
                                position& out) {
  out = p - d * ((n % (p - origin)) / (d % n));
}

void projectEllipseData(const Yvk::position& origin, const Yvk::unit_vector& n, const Yvk::unit_vector& d,
                        Yvk::position& centre, Yvk::vector& major, Yvk::vector& minor) {
  projectPointAlongDirection(centre, origin, n, d, centre);
  vector a = alongIntoPlane(major, n, d);
  vector b = alongIntoPlane(minor, n, d);
  if (b.len_sq() > a.len_sq()) std::swap(a, b);
  // A collapsed ellipse has no frame; it stays the point it is.
  if (a.len_sq() == 0) {
    major = a;
    minor = b;
    return;
  }
  const unit_vector u = normalise(a);
  const unit_vector w = normalise(n * u);
  const transf frame = coordinate_transf(centre, u, w);
  const transf toFrame = frame.inverse();
  const vector af = a * toFrame;
  const vector bf = b * toFrame;
  const double ax = af.x(), bx = bf.x(), by = bf.y();
  if (std::fabs(bx) <= kTol) {
    major = a;
    minor = b;
  } else if (std::fabs(by) <= kTol) {
    const double t = std::atan(bx / ax);
    major = vector(ax * std::cos(t) + bx * std::sin(t), 0, 0) * frame;
    minor = vector(0, 0, 0);
  } else {
    const double q = by * by - bx * bx - ax * ax;
    const double phi = std::fabs(q) <= kTolSq ? kQuarterPi : std::atan(-2 * bx * by / q) / 2;
    const double rho = bx / ax;
    const double t1 = std::atan(1 / ((1 / std::tan(phi)) * by / ax - rho));
    const double t2 = std::atan(1 / ((1 / std::tan(kHalfPi + phi)) * by / ax - rho));
    const vector v1 = frameEllipsePoint(ax, bx, by, t1) * frame;
    const vector v2 = frameEllipsePoint(ax, bx, by, t2) * frame;
    const bool firstLonger = v1.len_sq() >= v2.len_sq();
    major = firstLonger ? v1 : v2;
    minor = firstLonger ? v2 : v1;
  }
}

int projectEllipseEdgeOn(const position& origin, const vector& n, const vector& d, position& centre,
                         const vector& major, const vector& minor, position& end1, position& end2, double& t) {
  const unit_vector m = normalise(major * minor);
  if (std::fabs(d % m) > kTol) return 0;
  if (std::fabs(d % n) <= kTol) return 0;
  projectPointAlongDirection(centre, origin, n, d, centre);
  const vector a = alongIntoPlane(major, n, d);
  const vector b = alongIntoPlane(minor, n, d);
  // The projected point a cos t + b sin t is farthest out where t follows
  // the signed ratio of the (parallel) vectors, so that end1 is the
  // segment's end also when they point opposite ways.
  const double sign = (a % b) < 0 ? -1.0 : 1.0;
  t = std::atan2(sign * b.len(), a.len());
  end1 = centre + a * std::cos(t) + b * std::sin(t);
  end2 = centre - a * std::cos(t) - b * std::sin(t);
  return 1;
}
