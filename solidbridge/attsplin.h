// ATTRIB_SPLINEDATA ("Spline_Data"): on the edge of a fitted spline, the fit
// points, the optional end tangents and the fit tolerance it was fitted
// from. It follows its owner through transforms (the tolerance stays), but
// not into split pieces or owner copies.
#pragma once

#include "kernel/geometry.h"
#include "solidbridge/attgeom.h"

class ATTRIB_SPLINEDATA : public ATTRIB_VORNGEOM {
 public:
  ATTRIB_SPLINEDATA();
  // Unowned; copies n points (none for n below 1) and, when tangents is not
  // null, tangents[0] and tangents[1] as the start and end tangents.
  ATTRIB_SPLINEDATA(int n, const position* points, const vector* tangents, double tolerance);

  int identity(int level = 0) const override;
  const char* type_name() const override { return "Spline_Data"; }
  int level() const override { return 3; }

  int numFitPoints() const { return mCount; }
  // Null when there are no points.
  const position* fitPoints() const { return mPoints; }
  const vector& startTangent() const { return mStartTangent; }
  const vector& endTangent() const { return mEndTangent; }
  double fitTolerance() const { return mTolerance; }
  // Edits; the caller records the state for undo first (backup()).
  // setFitPoint ignores an index outside 0 .. n - 1.
  void setFitPoint(int i, const position& p);
  void setStartTangent(const vector& v) { mStartTangent = v; }
  void setEndTangent(const vector& v) { mEndTangent = v; }
  void setFitTolerance(double tolerance) { mTolerance = tolerance; }

  void save_common(ENTITY_LIST& list) const override;
  void restore_common() override;
  bool is_deepcopyable() const override { return false; }
  void split_owner(ENTITY* newPiece) override;
  void merge_owner(ENTITY* other, bool deletingOwner) override;
  void trans_owner(const transf& t) override;
  void copy_owner(ENTITY* copy) override;

 protected:
  ~ATTRIB_SPLINEDATA() override;
  ATTRIB_VORNGEOM* duplicate() const override;

 private:
  // Takes over another attribute's fit data (its own point array).
  void copyFitData(const ATTRIB_SPLINEDATA& from);

  int mCount = 0;
  position* mPoints = nullptr;
  vector mStartTangent;
  vector mEndTangent;
  double mTolerance = 0;
};
