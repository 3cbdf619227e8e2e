// Booleans of bodies and regions, wire union, imprinting and shape identity.
#include <string>

#include "kernel/api.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modledgedata.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlwires.h"

namespace {
// Runs kernel booleans that leave their result in the second body and use up the first. The two
// exported booleans settle null operands, check what kind of operands they have, call doBoolean,
// and let finishBoolean turn the outcome into a status and update the caller's pointers. The shape
// comparison reuses doBoolean on copies, so the bodies compared stay intact. Wire union and
// imprinting call the kernel directly and only report the outcome.
constexpr WCHAR kSourceFile[] = u"modlBool.cpp";

bool hasContent(const BODY* body) { return body && (body->lump() || body->wire()); }

// The null-operand rules: true when they decided the result (eOK).
bool nullOperands(int op, BODY*& first, BODY*& second) {
  if (first && second) return false;
  switch (op) {
    case OvDb::kBoolUnite:
      // The result must end up in second, so a lone first is moved there. A lone second is already
      // in place.
      if (first) {
        second = first;
        first = nullptr;
      }
      break;
    case OvDb::kBoolIntersect:
      // Intersecting with nothing gives nothing, so whichever operand exists is deleted and both
      // pointers become null.
      modelerDeleteEntity(first);
      modelerDeleteEntity(second);
      first = second = nullptr;
      break;
    case OvDb::kBoolSubtract:
      // Subtraction is second minus first. A null second leaves nothing, so first is deleted as
      // consumed; a null first leaves second as it is.
      if (!second) {
        modelerDeleteEntity(first);
        first = nullptr;
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

outcome doBoolean(BODY* first, BODY* second, int op) {
  // Polling is switched on and off around the boolean; a return added between the two calls would
  // leave it on.
  beginAcisProgressPolling(true);
  outcome result;
  if (op >= OvDb::kBoolUnite && op <= OvDb::kBoolSubtract) {
    QVR_BOOLEAN boolean;
    boolean.set_legacy_single_sided_sheet_behavior(true);
    result = boolean.do_full_boolean(first, second, op, nullptr);
  }
  endAcisProgressPolling();
  return result;
}

namespace {

bool isUserBreak(const outcome& result) {
  return result.error_number() == get_baseutil_errorbase_errmod().message_code(12);
}

// The steps after the boolean that both exports share.
Vorn::ErrorStatus finishBoolean(outcome& result, unsigned contextId, BODY*& first, BODY*& second, int line) {
  // A user break is tested before reporting, so a cancel is not reported as a failure. The
  // caller's pointers are left as they were.
  if (isUserBreak(result)) return Vorn::eUserBreak;
  const std::u16string context = modelerMessageText(contextId);
  if (!modelerReportOutcome(result, context.c_str(), false, kSourceFile, line)) return Vorn::eGeneralModelingFailure;
  // The boolean has consumed first, so its pointer is dropped without a delete.
  first = nullptr;
  if (second) api_clean_body(second);
  // An empty result is handed back as a null second with eOK, for example when first covers all of
  // second in a subtraction.
  if (!hasContent(second)) {
    modelerDeleteEntity(second);
    second = nullptr;
  }
  return Vorn::eOK;
}

// Whether the difference of copies of blank minus tool is empty.
bool differenceIsEmpty(const BODY* tool, const BODY* blank) {
  ENTITY* toolCopy = nullptr;
  ENTITY* blankCopy = nullptr;
  bool empty = false;
  if (modelerCopyEntity(const_cast<BODY*>(tool), toolCopy) == Vorn::eOK &&
      modelerCopyEntity(const_cast<BODY*>(blank), blankCopy) == Vorn::eOK && toolCopy && blankCopy) {
    outcome result = doBoolean(static_cast<BODY*>(toolCopy), static_cast<BODY*>(blankCopy), OvDb::kBoolSubtract);
    // A failed copy or boolean leaves empty false, so modelerAreBodiesIdentical treats failure as
    // a difference.
    if (result.ok()) {
      toolCopy = nullptr;  // consumed by the boolean
      empty = !hasContent(static_cast<BODY*>(blankCopy));
    }
  }
  modelerDeleteEntity(toolCopy);
  modelerDeleteEntity(blankCopy);
  return empty;
}
}  // namespace

Vorn::ErrorStatus modelerBoolOperBodies(OvDb::BoolOperType op, BODY*& first, BODY*& second) {
  if (nullOperands(op, first, second)) return Vorn::eOK;
  if (first->identity(0) != BODY_TYPE || second->identity(0) != BODY_TYPE) return Vorn::eGeneralModelingFailure;
  outcome result = doBoolean(first, second, op);
  const Vorn::ErrorStatus status = finishBoolean(result, modlmsg::kBooleanFailed, first, second, __LINE__);
  if (status == Vorn::eOK) modelerDeleteAllAcisBulletins();
  return status;
}

Vorn::ErrorStatus modelerBoolOperRegions(OvDb::BoolOperType op, BODY*& first, BODY*& second) {
  if (nullOperands(op, first, second)) return Vorn::eOK;
  if (!isRegion(first) || !isRegion(second)) return Vorn::eGeneralModelingFailure;
  const int coplanar = coplanarRegions(first, second);
  if (coplanar == 0) return Vorn::eNonCoplanarGeometry;
  // Reversing first rather than second keeps the normal of the region that receives the result.
  if (coplanar == -1) modelerReverseRegionNormal(first);
  outcome result = doBoolean(first, second, op);
  return finishBoolean(result, modlmsg::kRegionBooleanFailed, first, second, __LINE__);
}

Vorn::ErrorStatus modelerUniteWires(BODY* first, BODY* second) {
  outcome result = api_unite_wires(first, second);
  return modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__) ? Vorn::eOK
                                                                             : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerImprintBody(BODY* first, BODY* second) {
  ENTITY_LIST edges;
  outcome result = QVR_BOOLEAN().do_imprint(second, first, false, false, true, edges, nullptr);
  if (!modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = api_set_no_merge_attrib(edges);
  if (!modelerReportOutcome(result, nullptr, false, kSourceFile, __LINE__)) return Vorn::eGeneralModelingFailure;
  return Vorn::eOK;
}

bool modelerAreBodiesIdentical(const BODY* first, const BODY* second, bool byChecksum) {
  if (first == second) return true;
  if (!first || !second) return false;
  if (byChecksum) {
    QVR_DEBUG::entity_checksum a, b;
    if (!a.set(const_cast<BODY*>(first), true).ok() || !b.set(const_cast<BODY*>(second), true).ok()) return false;
    entity_checksum_compare compare;
    compare.set_massprops_check(true);
    compare.set_shape_check(true);
    bool same = false;
    return compare.compare(a, b, same).ok() && same;
  }
  // Both directions are needed. With a cube of volume 8 as first and a cube of volume 1 inside it
  // as second, second minus first is empty, but first minus second leaves volume 7, so the answer
  // is false.
  return differenceIsEmpty(first, second) && differenceIsEmpty(second, first);
}
