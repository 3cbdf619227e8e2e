// Area properties of regions: each face's plane properties carried into the
// frame of the first face with area and summed.
#include <cmath>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlareaprops.h"

namespace {
// Requested of both kernel calls made for each face; what they really achieved is gathered
// separately in the accuracy output.
constexpr double kRequestedAccuracy = 1e-8;

// These helpers work on plain arrays of three doubles, the form in which modelerAreaProps hands
// its frames to modelerTransformAreaProps.
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void put(const position& p, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = p.coordinate(i);
}
void put(const vector& v, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = v.component(i);
}

// The edges' curve lengths over their ranges (a reversed edge's range is its
// curve's negated: the curve is measured over its own).
double perimeterOf(BODY* region) {
  Darray edges;
  getAllBodyFaceEdges(region, edges);
  getAllWireEdges(region, edges, 1);
  double sum = 0;
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    // An edge without a curve adds nothing to the sum.
    if (CURVE* c = e->geometry())
      sum += std::fabs(c->equation().length(e->param_range().start_pt(), e->param_range().end_pt()));
  }
  return sum;
}
}  // namespace

// Gives the box in axes turned by t (anticlockwise), as the bounding box of the four turned
// corners, so it can grow at slanted angles. With min (0, 0), max (2, 1) and t a quarter turn, a
// corner (x, y) becomes (y, -x), and the result is min (0, -2), max (1, 0).
void rotateExtents2d(double* min, double* max, double t) {
  const double c = std::cos(t), s = std::sin(t);
  double lo[2] = {1e150, 1e150}, hi[2] = {-1e150, -1e150};
  // Bit 0 of k picks the x side and bit 1 the y side, which gives all four corners.
  for (int k = 0; k < 4; ++k) {
    const double x = k & 1 ? max[0] : min[0];
    const double y = k & 2 ? max[1] : min[1];
    const double image[2] = {x * c + y * s, y * c - x * s};
    for (int i = 0; i < 2; ++i) {
      lo[i] = std::fmin(lo[i], image[i]);
      hi[i] = std::fmax(hi[i], image[i]);
    }
  }
  // Written only after the loop, because min and max are also the input that each corner reads.
  for (int i = 0; i < 2; ++i) min[i] = lo[i], max[i] = hi[i];
}

// Rewrites the values in place, in three steps whose order matters: mirror, turn, shift. Both
// frames must have perpendicular unit axes and lie in parallel planes; an offset between the
// origins along the normal is dropped. moments[0] is about the x axis (y squared over the area),
// moments[1] about the y axis.
void modelerTransformAreaProps(double area, double* centroid, double* extentsMin, double* extentsMax, double* moments,
                               double& product, double* fromOrigin, double* fromX, double* fromY, double* toOrigin,
                               double* toX, double* toY) {
  double nFrom[3], nTo[3];
  cross(fromX, fromY, nFrom);
  cross(toX, toY, nTo);
  // Opposite normals mean that y runs the other way once the x axes are aligned. The two moments
  // hold squares and stay as they are, while the product changes sign. A y range of 1 to 4 becomes
  // -4 to -1, so the ends swap as well.
  if (dot(nFrom, nTo) < 0) {
    product = -product;
    centroid[1] = -centroid[1];
    const double lo = extentsMin[1];
    extentsMin[1] = -extentsMax[1];
    extentsMax[1] = -lo;
  }
  const double c = dot(fromX, toX);
  double t = 0;
  // A cosine pushed just outside -1 to 1 by rounding would make acos return NaN, hence the
  // clamping. Nearly equal x axes count as no turn.
  if (std::fabs(c - 1) >= get_resabs()) t = c > 1 ? 0 : c < -1 ? M_PI : std::acos(c);
  double turn[3];
  cross(fromX, toX, turn);
  // acos gives only the size of the angle; the sign comes from whether the turn from fromX to toX
  // runs with or against the target normal.
  if (dot(turn, nTo) < 0) t = -t;

  // Double-angle form of the turn; the sum S is preserved. For moments 8 and 2 with product 0 and
  // a quarter turn, S is 10 and D is 6, so the moments become 2 and 8.
  const double S = moments[0] + moments[1], D = moments[0] - moments[1], P = product;
  const double c2 = std::cos(2 * t), s2 = std::sin(2 * t);
  moments[0] = D / 2 * c2 + S / 2 - P * s2;
  moments[1] = S / 2 - D / 2 * c2 + P * s2;
  product = D / 2 * s2 + P * c2;
  rotateExtents2d(extentsMin, extentsMax, t);
  const double cx = centroid[0], cy = centroid[1];
  centroid[0] = cx * std::cos(t) + cy * std::sin(t);
  centroid[1] = cy * std::cos(t) - cx * std::sin(t);

  // The old origin as seen from the new one, measured along the new axes; adding it turns old
  // coordinates into new ones.
  const double d[3] = {fromOrigin[0] - toOrigin[0], fromOrigin[1] - toOrigin[1], fromOrigin[2] - toOrigin[2]};
  const double dx = dot(d, toX), dy = dot(d, toY);
  // To the centroid, shifted, and out to the new origin.
  moments[0] -= area * centroid[1] * centroid[1];
  // Parallel-axis rule: moments can be shifted only by way of the centroid, so this must use the
  // centroid before the shift and the additions below the one after it. With area 2, centroid y 1
  // and moments[0] 3, the central value is 1; a shift of 2 in y gives 1 + 2 * 9 = 19.
  moments[1] -= area * centroid[0] * centroid[0];
  product -= area * centroid[0] * centroid[1];
  centroid[0] += dx, centroid[1] += dy;
  extentsMin[0] += dx, extentsMin[1] += dy;
  extentsMax[0] += dx, extentsMax[1] += dy;
  moments[0] += area * centroid[1] * centroid[1];
  moments[1] += area * centroid[0] * centroid[0];
  product += area * centroid[0] * centroid[1];
}

Vorn::ErrorStatus modelerAreaProps(BODY* region, double& area, double& perimeter, double* centroid,
                                   double* extentsMin, double* extentsMax, double* moments, double& product,
                                   double* origin, double* xAxis, double* yAxis, double& accuracy) {
  // The one output written when the body is not a region.
  accuracy = 0;
  if (!isRegion(region)) return Vorn::eGeneralModelingFailure;
  centroid[0] = centroid[1] = 0;
  moments[0] = moments[1] = 0;
  area = product = 0;
  bool framed = false;
  double O[3] = {0, 0, 0}, X[3] = {0, 0, 0}, Y[3] = {0, 0, 0};
  kernel_frame(bb_none, [&] {
    for (LUMP* l = region->lump(); l; l = l->next())
      for (SHELL* s = l->shell(); s; s = s->next())
        for (FACE* f = s->first_face(); f; f = f->next_face()) {
          double faceArea = 0, achieved = 0;
          position P;
          planar_face_pr(f, kRequestedAccuracy, faceArea, P, achieved);
          // The worst accuracy of both calls over the faces is kept.
          accuracy = std::fmax(accuracy, achieved);
          position of;
          unit_vector xf, yf;
          area_property props = face_area_prop(f, kRequestedAccuracy, achieved, of, xf, yf);
          accuracy = std::fmax(accuracy, achieved);
          const double af = props.area();
          // A face without area cannot supply the frame, and as the first face it would make the
          // centroid mean below divide by zero.
          if (af == 0) continue;
          // The centroid as plane coordinates in the face's own frame.
          double c[2] = {(P - of) % xf, (P - of) % yf};
          double m[2] = {props.second_moment_a(), props.second_moment_b()};
          double p = props.second_moment_ab();
          // The first face with area sets the frame for the whole result, so its own values need
          // no conversion.
          if (!framed) {
            framed = true;
            put(of, O);
            put(xf, X);
            put(yf, Y);
          } else {
            // Dummy extents to satisfy the call; the real ones are taken from the body's box at
            // the end.
            double fo[3], fx[3], fy[3], zeroMin[2] = {0, 0}, zeroMax[2] = {0, 0};
            put(of, fo);
            put(xf, fx);
            put(yf, fy);
            modelerTransformAreaProps(af, c, zeroMin, zeroMax, m, p, fo, fx, fy, O, X, Y);
            // The carried values go back into props so that the sums below read the first and the
            // later faces in the same way.
            symmetric_tensor t = props.second_moments();
            t.set_element(0, m[1]);
            t.set_element(1, m[0]);
            t.set_element(5, p);
            props.set_second_moments(t);
          }
          // Area-weighted mean, which needs the area before this face is added. Area 2 at 1 and a
          // face of 6 at 5 give (30 + 2) / 8 = 4.
          for (int i = 0; i < 2; ++i) centroid[i] = (af * c[i] + area * centroid[i]) / (af + area);
          moments[0] += props.second_moment_a();
          moments[1] += props.second_moment_b();
          product += props.second_moment_ab();
          area += af;
        }
  });
  if (!framed) {
    // No face has area: no frame, every output zero.
    area = perimeter = product = accuracy = 0;
    for (int i = 0; i < 2; ++i) centroid[i] = extentsMin[i] = extentsMax[i] = moments[i] = 0;
    for (int i = 0; i < 3; ++i) origin[i] = xAxis[i] = yAxis[i] = 0;
    // A region without area is still a success; callers must look at the area to notice it.
    return Vorn::eOK;
  }
  perimeter = perimeterOf(region);
  box b = region->bound();
  // The bound held by the body may be empty, in which case the box is worked out.
  if (b.empty()) kernel_frame(bb_none, [&] { b = get_body_box(region, nullptr); });
  const interval alongX = b % unit_vector(X[0], X[1], X[2]);
  const interval alongY = b % unit_vector(Y[0], Y[1], Y[2]);
  // The box's range along each axis is made relative to the frame's origin: a range of 5 to 9 with
  // the origin at 3 gives 2 to 6. It measures the box, so it can be wider than the region.
  extentsMin[0] = alongX.start_pt() - dot(O, X);
  extentsMax[0] = alongX.end_pt() - dot(O, X);
  extentsMin[1] = alongY.start_pt() - dot(O, Y);
  extentsMax[1] = alongY.end_pt() - dot(O, Y);
  for (int i = 0; i < 3; ++i) origin[i] = O[i], xAxis[i] = X[i], yAxis[i] = Y[i];
  return Vorn::eOK;
}
