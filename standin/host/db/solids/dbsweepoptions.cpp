// The options of the host's sweep and revolve commands.
#include "host/dbsweepoptions.h"

// Stores the settings of sweeps and revolves, each read and written through its own pair of
// methods. The setters keep a value exactly as given, with no range check or conversion and no
// effect on any other option, so a caller must pass values that make sense together. Both
// constructors are defaulted, so starting values come from the class definitions.
OvDbSweepOptions::OvDbSweepOptions() = default;

bool OvDbSweepOptions::checkIntersections() const { return mCheckIntersections; }
void OvDbSweepOptions::setCheckIntersections(bool on) { mCheckIntersections = on; }
double OvDbSweepOptions::scaleFactor() const { return mScaleFactor; }
void OvDbSweepOptions::setScaleFactor(double scale) { mScaleFactor = scale; }
double OvDbSweepOptions::draftAngle() const { return mDraftAngle; }
void OvDbSweepOptions::setDraftAngle(double angle) { mDraftAngle = angle; }
double OvDbSweepOptions::startDraftDist() const { return mStartDraftDist; }
void OvDbSweepOptions::setStartDraftDist(double distance) { mStartDraftDist = distance; }
double OvDbSweepOptions::endDraftDist() const { return mEndDraftDist; }
void OvDbSweepOptions::setEndDraftDist(double distance) { mEndDraftDist = distance; }
double OvDbSweepOptions::twistAngle() const { return mTwistAngle; }
void OvDbSweepOptions::setTwistAngle(double angle) { mTwistAngle = angle; }
OvDbSweepOptions::MiterOption OvDbSweepOptions::miterOption() const { return mMiterOption; }
void OvDbSweepOptions::setMiterOption(MiterOption option) { mMiterOption = option; }
bool OvDbSweepOptions::bank() const { return mBank; }
void OvDbSweepOptions::setBank(bool on) { mBank = on; }

// The draft and twist angles of a revolve are fields of this class, separate from those of the
// sweep options.
OvDbRevolveOptions::OvDbRevolveOptions() = default;

double OvDbRevolveOptions::draftAngle() const { return mDraftAngle; }
void OvDbRevolveOptions::setDraftAngle(double angle) { mDraftAngle = angle; }
double OvDbRevolveOptions::twistAngle() const { return mTwistAngle; }
void OvDbRevolveOptions::setTwistAngle(double angle) { mTwistAngle = angle; }
bool OvDbRevolveOptions::closeToAxis() const { return mCloseToAxis; }
void OvDbRevolveOptions::setCloseToAxis(bool on) { mCloseToAxis = on; }
