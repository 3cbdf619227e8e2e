// The host's options of its sweep and revolve commands, and the data its
// sweep hands to the modeler beside them.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"

#include <cstddef>

class OvDbSweepOptions {
 public:
  // How a sweep along a path turns round the path's corners.
  enum MiterOption { kMiterDefault = 0, kMiterPlain = 1, kMiterReflected = 2, kMiterCrimp = 3, kMiterBend = 4 };

  OvDbSweepOptions();

  // Whether the swept result is checked for self-intersection (on by default).
  bool checkIntersections() const;
  void setCheckIntersections(bool on);
  // The profile's scale at the end of the path (1 by default).
  double scaleFactor() const;
  void setScaleFactor(double scale);
  // The lean of the sides, radians (positive leans them in).
  double draftAngle() const;
  void setDraftAngle(double angle);
  double startDraftDist() const;
  void setStartDraftDist(double distance);
  double endDraftDist() const;
  void setEndDraftDist(double distance);
  // The profile's turn from the start of the path to its end, radians.
  double twistAngle() const;
  void setTwistAngle(double angle);
  MiterOption miterOption() const;
  void setMiterOption(MiterOption option);
  // Whether the profile banks with the path (keeps its turn relative to it).
  bool bank() const;
  void setBank(bool on);

 private:
  bool mCheckIntersections = true;
  double mScaleFactor = 1.0, mDraftAngle = 0.0, mStartDraftDist = 0.0, mEndDraftDist = 0.0, mTwistAngle = 0.0;
  MiterOption mMiterOption = kMiterDefault;
  bool mBank = false;
};

class OvDbRevolveOptions {
 public:
  OvDbRevolveOptions();

  double draftAngle() const;
  void setDraftAngle(double angle);
  double twistAngle() const;
  void setTwistAngle(double angle);
  // Whether an open profile is closed to the axis before it is revolved.
  bool closeToAxis() const;
  void setCloseToAxis(bool on);

 private:
  double mDraftAngle = 0.0, mTwistAngle = 0.0;
  bool mCloseToAxis = false;
};

// What the host's sweep passes beside its options, in the host's layout: a
// reference vector, three points and six one-byte flags whose meaning is
// the host's.
struct OvDbSweepData {
  OvGeVector3d referenceVector;
  OvGePoint3d point1, point2, point3;
  bool flag0 = false, flag1 = false, flag2 = false, flag3 = false, flag4 = false, flag5 = false;
};
static_assert(sizeof(OvGeVector3d) == 24 && sizeof(OvGePoint3d) == 24, "three doubles each");
static_assert(offsetof(OvDbSweepData, flag0) == 96 && offsetof(OvDbSweepData, flag5) == 101, "the host's layout");
