// The options of lofted and blended surfaces and solids, as the host's
// commands set them.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class OvDbLoftOptions {
 public:
  // How the loft meets its end sections: perpendicular to the first, last,
  // both or all sections, or with draft angles.
  enum NormalOption {
    kNoNormal = 0,
    kFirstNormal = 1,
    kLastNormal = 2,
    kEndsNormal = 3,
    kAllNormal = 4,
    kUseDraftAngles = 5
  };

  OvDbLoftOptions() = default;

  // Draft angles (radians) and magnitudes at the first and last section.
  double draftStart() const { return mDraftStart; }
  void setDraftStart(double angle) { mDraftStart = angle; }
  double draftEnd() const { return mDraftEnd; }
  void setDraftEnd(double angle) { mDraftEnd = angle; }
  double draftStartMag() const { return mDraftStartMag; }
  void setDraftStartMag(double magnitude) { mDraftStartMag = magnitude; }
  double draftEndMag() const { return mDraftEndMag; }
  void setDraftEndMag(double magnitude) { mDraftEndMag = magnitude; }
  bool arcLengthParam() const { return mArcLengthParam; }
  void setArcLengthParam(bool on) { mArcLengthParam = on; }
  bool noTwist() const { return mNoTwist; }
  void setNoTwist(bool on) { mNoTwist = on; }
  bool alignDirection() const { return mAlignDirection; }
  void setAlignDirection(bool on) { mAlignDirection = on; }
  bool simplify() const { return mSimplify; }
  void setSimplify(bool on) { mSimplify = on; }
  // The loft runs on from the last section back to the first.
  bool closed() const { return mClosed; }
  void setClosed(bool on) { mClosed = on; }
  bool periodic() const { return mPeriodic; }
  void setPeriodic(bool on) { mPeriodic = on; }
  bool virtualGuide() const { return mVirtualGuide; }
  void setVirtualGuide(bool on) { mVirtualGuide = on; }
  // Ruled between each two sections.
  bool ruled() const { return mRuled; }
  void setRuled(bool on) { mRuled = on; }
  // A NormalOption; any other value is kept as given.
  int normal() const { return mNormal; }
  void setNormal(int option) { mNormal = option; }

 private:
  double mDraftStart = 0, mDraftEnd = 0, mDraftStartMag = 0, mDraftEndMag = 0;
  bool mArcLengthParam = false, mNoTwist = true, mAlignDirection = true, mSimplify = true, mClosed = false,
       mPeriodic = false, mVirtualGuide = false, mRuled = false;
  int mNormal = kNoNormal;
};

class OvDbBlendOptions {
 public:
  enum DriveModeType { kDriveModeFirst = 0, kDriveModeSecond = 1, kDriveModeBoth = 2 };

  OvDbBlendOptions() = default;
  OvDbBlendOptions(const OvDbBlendOptions& other) { *this = other; }
  OvDbBlendOptions& operator=(const OvDbBlendOptions& other);

  bool simplify() const { return mSimplify; }
  void setSimplify(bool on) { mSimplify = on; }
  bool solid() const { return mSolid; }
  void setSolid(bool on) { mSolid = on; }
  int quality() const { return mQuality; }
  void setQuality(int quality) { mQuality = quality; }
  // A point and a direction the blend keeps coplanar with; null when unset.
  // The pointers stay valid until the option changes or the options end.
  OvGePoint3d* coplanarPoint() const { return mHasPoint ? &mPoint : nullptr; }
  void setCoplanarPoint(const OvGePoint3d* point);
  OvGeVector3d* coplanarDirection() const { return mHasDirection ? &mDirection : nullptr; }
  void setCoplanarDirection(const OvGeVector3d* direction);
  // A DriveModeType; any other value is kept as given.
  int driveMode() const { return mDriveMode; }
  void setDriveMode(int mode) { mDriveMode = mode; }

 private:
  bool mSimplify = true, mSolid = false, mHasPoint = false, mHasDirection = false;
  int mQuality = 3;
  int mDriveMode = kDriveModeBoth;
  mutable OvGePoint3d mPoint;
  mutable OvGeVector3d mDirection;
};
