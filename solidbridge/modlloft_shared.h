// What the loft exports share: the end condition of an end profile.
#pragma once

#include "host/dbloftprofile.h"
#include "kernel/lofts.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

namespace modlloft {
// The boundary condition of the profile at index (0 the first, 1 the last)
// on a QVR_LOFT or QVR_BLEND_LOFT: smooth with the profile's continuity
// when it is nonzero, else standard, for a sub-entity profile; its outcome
// reported at once into last. Other profiles get none. False when it failed.
template <class Loft>
bool setEndCondition(Loft& loft, const OvDbLoftProfileData* profile, int index, outcome& last) {
  if (!profile || !profile->isSubent()) return true;
  if (profile->continuity() != 0)
    last = loft.set_boundary_smooth(index, profile->continuity(), profile->bulge(), index == 1, nullptr);
  else
    last = loft.set_boundary_standard(index, nullptr);
  return modelerReportOutcome(last, nullptr, false, modlintf::kSourceFile, __LINE__);
}
}  // namespace modlloft
