// Blends between entities picked by help points: a fillet of a radius
// between two sheets of one body.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"
#include "kernel/splines.h"

class BODY;
class ENTITY;

// The base of the entity-entity blends: computed over a body, the result is
// that body changed.
class QVR_ENT_BLEND {
 public:
  // Where a side of the blend is picked: the entity (a face), a position on
  // it and its surface parameters there. The bool and the int are kept and
  // not read.
  struct helppoint {
    bool flag = false;
    ENTITY* entity = nullptr;
    position pos;
    par_pos uv;
    int index = 0;
  };

  explicit QVR_ENT_BLEND(BODY* body) : body_(body) {}
  virtual ~QVR_ENT_BLEND() = default;
  QVR_ENT_BLEND(const QVR_ENT_BLEND&) = delete;
  QVR_ENT_BLEND& operator=(const QVR_ENT_BLEND&) = delete;

  virtual outcome compute() = 0;
  // The body the blend was computed in, once a computation succeeded; null
  // before.
  BODY* body() const { return result_; }

 protected:
  BODY* body_;
  BODY* result_ = nullptr;
};

// The fillet between two sheets of a body that cross: each sheet is split
// along the crossing, the side of each that holds its help point is kept
// (the other side's faces go), and a rolling-ball fillet of the radius
// joins the kept sides, trimming them back. Faces of the body that the
// fillet does not reach stay as they are, their SURFACEs with them, and so
// do the trimmed faces' SURFACEs. Sheets that do not cross make compute fail
// (geometry error 0), as does a radius the kept sides cannot hold.
class QVR_ENT_ENT_BLEND : public QVR_ENT_BLEND {
 public:
  // Which side of each sheet the fillet lies on: the side towards the other
  // sheet's help point is the only one (other values: api error 2).
  static constexpr int side_towards_other_help_point = 2;

  explicit QVR_ENT_ENT_BLEND(BODY* body) : QVR_ENT_BLEND(body) {}

  // One help point per side (counts other than 1: api error 2); the faces
  // must be faces of the body on two different sheets (lumps) of it, else
  // api error 3. two_sheets is set true once both help points are taken.
  // A radius that is not positive (the host's "none", -1.0) or not finite
  // is taken and fails the computation (api error 2).
  outcome set_data(int count1, const helppoint* points1, int count2, const helppoint* points2, bool& two_sheets,
                   double radius, int side1, int side2);
  outcome compute() override;

 private:
  helppoint point1_, point2_;
  bool set_ = false;
  double radius_ = 0;
  int side1_ = side_towards_other_help_point, side2_ = side_towards_other_help_point;
};
