// The spline-data attribute "Spline_Data": the fit points, end tangents and
// fit tolerance of a fitted spline's edge.
#include "solidbridge/attsplin.h"

#include <cmath>
#include <vector>

#include "kernel/savestream.h"

namespace {
// A tangent with a component beyond this is transformed; below it, it
// stands for "not given" and stays zero.
constexpr double kZeroTangent = 1e-7;

position* allocate_points(int n) {
  return n < 1 ? nullptr : static_cast<position*>(acis_allocate(sizeof(position) * static_cast<size_t>(n)));
}

bool is_given(const vector& v) {
  return std::fabs(v.x()) > kZeroTangent || std::fabs(v.y()) > kZeroTangent || std::fabs(v.z()) > kZeroTangent;
}
}  // namespace

ATTRIB_SPLINEDATA::ATTRIB_SPLINEDATA() : ATTRIB_VORNGEOM(nullptr) {}

ATTRIB_SPLINEDATA::ATTRIB_SPLINEDATA(int n, const position* points, const vector* tangents, double tolerance)
    : ATTRIB_VORNGEOM(nullptr), mTolerance(tolerance) {
  if (n >= 1 && points) {
    mPoints = allocate_points(n);
    mCount = n;
    for (int i = 0; i < n; ++i) mPoints[i] = points[i];
  }
  if (tangents) {
    mStartTangent = tangents[0];
    mEndTangent = tangents[1];
  }
}

void ATTRIB_SPLINEDATA::setFitPoint(int i, const position& p) {
  if (i >= 0 && i < mCount) mPoints[i] = p;
}

ATTRIB_SPLINEDATA::~ATTRIB_SPLINEDATA() {
  acis_discard(mPoints);
  mPoints = nullptr;
  mCount = 0;
}

int ATTRIB_SPLINEDATA::identity(int level) const { return subclass_identity(level, ATTRIB_SPLINEDATA_TYPE); }

void ATTRIB_SPLINEDATA::copyFitData(const ATTRIB_SPLINEDATA& from) {
  if (&from == this) return;
  if (from.mCount != mCount) {
    acis_discard(mPoints);
    mPoints = allocate_points(from.mCount);
    mCount = from.mCount;
  }
  for (int i = 0; i < mCount; ++i) mPoints[i] = from.mPoints[i];
  mStartTangent = from.mStartTangent;
  mEndTangent = from.mEndTangent;
  mTolerance = from.mTolerance;
}

// Every copy owns a point array of its own.
ATTRIB_VORNGEOM* ATTRIB_SPLINEDATA::duplicate() const {
  auto* copy = new ATTRIB_SPLINEDATA;
  copy->copyFitData(*this);
  return copy;
}

// The count, the points, the two tangents and the tolerance.
void ATTRIB_SPLINEDATA::save_common(ENTITY_LIST& list) const {
  save_head("Spline_Data", list);
  write_int(mCount);
  for (int i = 0; i < mCount; ++i) write_position(mPoints[i]);
  write_vector(mStartTangent);
  write_vector(mEndTangent);
  write_real(mTolerance);
}

// The points are read before the array is made, so that a count the record
// does not hold fails at its first missing field, not in the allocation.
void ATTRIB_SPLINEDATA::restore_common() {
  ATTRIB_VORNGEOM::restore_common();
  int n = read_int();
  std::vector<position> points;
  for (int i = 0; i < n; ++i) points.push_back(read_position());
  vector start = read_vector();
  vector end = read_vector();
  double tolerance = read_real();
  acis_discard(mPoints);
  mPoints = allocate_points(n);
  mCount = n < 1 ? 0 : n;
  for (int i = 0; i < mCount; ++i) mPoints[i] = points[static_cast<size_t>(i)];
  mStartTangent = start;
  mEndTangent = end;
  mTolerance = tolerance;
}

// The fit data stays with the piece that keeps the owner, and is not
// carried into owner copies.
void ATTRIB_SPLINEDATA::split_owner(ENTITY*) {}
void ATTRIB_SPLINEDATA::merge_owner(ENTITY*, bool) {}
void ATTRIB_SPLINEDATA::copy_owner(ENTITY* copy) { split_owner(copy); }

// Points move as positions, given tangents turn and scale as vectors; the
// tolerance stays as the fitting asked for it.
void ATTRIB_SPLINEDATA::trans_owner(const transf& t) {
  backup();
  for (int i = 0; i < mCount; ++i) mPoints[i] *= t;
  if (is_given(mStartTangent)) mStartTangent *= t;
  if (is_given(mEndTangent)) mEndTangent *= t;
}
