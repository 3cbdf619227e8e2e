// Stitching, face-face checks and repairs.
#include "kernel/api.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlrepairs.h"

namespace {
// Takes the caller's line because __LINE__ written here would give the same number for each
// repair. The details of a failure go to the error function; the caller gets only the general
// status.
Vorn::ErrorStatus reportedStatus(outcome& result, const WCHAR* context, int line) {
  return modelerReportOutcome(result, context, true, modlintf::kSourceFile, line) ? Vorn::eOK
                                                                                  : Vorn::eGeneralModelingFailure;
}
}  // namespace

Vorn::ErrorStatus modelerStitch(BODY* tool, BODY* blank, bool flag) {
  // Unlike the checks and repairs below, a failed stitch does not pass through reportedStatus, so
  // the error function is not called and the status is the only sign.
  outcome result = kernel_frame(bb_normal, [&] { return api_stitch(tool, blank, flag ? 1 : 0); });
  return result.ok() ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerCheckEntityFaceFaceIntersection(ENTITY* entity, bool& found) {
  if (!entity) return Vorn::eInvalidInput;
  outcome result = kernel_frame(bb_normal, [&] {
    int count = 0;
    outcome checked = api_check_entity_ff_ints(entity, nullptr, count, nullptr, 1, 0, 0);
    // Written before the outcome is looked at, so found means something only when the method
    // returns eOK. A count of 3 gives true, and a null entity leaves found untouched.
    found = count != 0;
    return checked;
  });
  return reportedStatus(result, u"Cannot verify if entity has face-face intersections.\n", __LINE__);
}

Vorn::ErrorStatus modelerFixParallelDerivativesBody(BODY* body, double tolerance) {
  if (!body) return Vorn::eInvalidInput;
  outcome result = kernel_frame(bb_normal, [&] { return api_fix_parallel_derivatives(body, tolerance); });
  return reportedStatus(result, u"Unable to repair parallel derivative singularities in object.\n", __LINE__);
}

Vorn::ErrorStatus modelerFixFacesOrient(BODY* body) {
  if (!body) return Vorn::eInvalidInput;
  // A failed fix undoes only itself: the frame keeps the shells fixed before
  // it, and the failure is reported after the frame.
  outcome failed;
  // Both loop conditions test failed, so the first failure ends the whole walk: if the second of
  // three shells fails, the third is not tried.
  outcome result = kernel_frame(bb_normal, [&] {
    for (LUMP* lump = body->lump(); lump && failed.ok(); lump = lump->next())
      for (SHELL* shell = lump->shell(); shell && failed.ok(); shell = shell->next())
        failed = api_fix_faces_orient(shell, 0);
  });
  // A failure of the frame itself replaces the one from a shell, so one report is made at most.
  if (!result.ok()) failed = result;
  return reportedStatus(failed, u"Unable to fix face orientations.\n", __LINE__);
}
