// The polygon's audit: the pattern colour, every coordinate and bulge, and the
// balance of the loop set, reported through the host's audit report.
#include <cmath>
#include <string>

#include "host/appservices.h"
#include "host/dbaudit.h"
#include "host/ovut.h"
#include "multiloop/impmpolygon.h"
#include "multiloop/messages.h"

namespace {

enum Message {
  kColorOutOfRange = 22,
  kColorRepaired = 23,
  kInvalidValue = 24,
  kValueReplaced = 25,
  kInvalidCoordinate = 26,
  kInvalidBulge = 27,
  kUnbalanced = 93,
  kRebalanced = 94,
};

void report(OvDbAuditInfo* info, const std::u16string& line) {
  // Without host services the line is dropped, but the caller still counts the error.
  if (OvDbHostApplicationServices* services = ovdbHostApplicationServices(); services != nullptr) {
    services->auditPrintReport(info, line.c_str(), 1);
  }
}

template <class... Args>
std::u16string formatted(int id, Args... args) {
  // The arguments must fit the placeholders of the message text. If formatting fails, the raw
  // message is returned, so a report still appears.
  WCHAR text[1024];
  const std::u16string format = multiloop::message(id);
  if (ovutSPrintf(text, 1024, format.c_str(), args...) < 0) return format;
  return text;
}

// Zero and exactly 1e100 pass; 1e-310 fails as subnormal and -2e100 fails on magnitude.
bool isInvalid(double value) {
  const int kind = std::fpclassify(value);
  return kind == FP_INFINITE || kind == FP_NAN || kind == FP_SUBNORMAL || std::fabs(value) > 1e100;
}

// Tests one value; an invalid one becomes 0 and is reported with the text
// of `what` inside message 24 (and message 25 when fixing).
bool checkValue(OvDbAuditInfo* info, double& value, const std::u16string& what) {
  // Negative zero becomes plain zero without counting as an error, so the change is stored only if
  // the caller writes the data back for another reason.
  if (value == 0 && std::signbit(value)) value = 0.0;
  if (!isInvalid(value)) return false;
  // Cleared even when not fixing. That is harmless to the polygon because audit passes in copies
  // and stores them only when fixing.
  value = 0.0;
  report(info, formatted(kInvalidValue, what.c_str()));
  if (info->fixErrors()) report(info, formatted(kValueReplaced, 0.0));
  return true;
}

// A run of coordinates x, y; skipped without the resource library.
bool checkCoordinates(OvDbAuditInfo* info, double& x, double& y) {
  if (!multiloop::haveResources()) return false;
  // Both values are tested before the results are combined, so a bad x does not hide a bad y. The
  // caller counts the pair as one error, though each bad value gets its own report.
  const bool badX = checkValue(info, x, formatted(kInvalidCoordinate, 88));
  const bool badY = checkValue(info, y, formatted(kInvalidCoordinate, 89));
  return badX || badY;
}

bool checkBulge(OvDbAuditInfo* info, double& bulge) {
  if (!multiloop::haveResources()) return false;
  return checkValue(info, bulge, multiloop::message(kInvalidBulge));
}

}  // namespace

Vorn::ErrorStatus OvDbImpMPolygon::audit(OvDbAuditInfo* info) {
  if (info == nullptr) return Vorn::eInvalidInput;
  const bool fix = info->fixErrors();
  // Repairs need write access; a plain check needs only read access.
  Vorn::ErrorStatus es = fix ? mEntity->assertWriteEnabled() : mEntity->assertReadEnabled();
  if (es != Vorn::eOK) return es;
  es = mEntity->OvDbEntity::audit(info);
  if (es != Vorn::eOK) return es;

  int32_t found = 0, fixed = 0;
  if (multiloop::haveResources()) {
    const int16_t index = mPatternColor.colorIndex();
    // 0 to 256 are accepted, both ends included. An index of 300 is reported and, when fixing,
    // replaced by 256.
    if (index < 0 || index > 256) {
      report(info, formatted(kColorOutOfRange, static_cast<int>(index)));
      found = 1;
      if (fix) {
        report(info, multiloop::message(kColorRepaired));
        mPatternColor.setColorIndex(256);
        fixed = 1;
      }
    }
  }

  OvGeVector2d offset = mOffset;
  if (checkCoordinates(info, offset.x, offset.y)) {
    ++found;
    if (fix) {
      mOffset = offset;
      ++fixed;
    }
  }

  const int count = mLoops->countLoops();
  for (int i = 0; i < count; ++i) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    // A loop that cannot be read is passed over and adds nothing to the counts.
    if (mLoops->getLoop(i, vertices, bulges, true) != Vorn::eOK) continue;
    bool repaired = false;
    for (OvGePoint2d& p : vertices) {
      if (!checkCoordinates(info, p.x, p.y)) continue;
      ++found;
      if (fix) ++fixed;
      repaired = true;
    }
    for (double& b : bulges) {
      if (!checkBulge(info, b)) continue;
      ++found;
      if (fix) ++fixed;
      repaired = true;
    }
    // Written back once, after every vertex and bulge has been checked, and only if one of them
    // was invalid.
    if (repaired && fix) mLoops->setLoop(i, vertices, bulges);
  }

  // Runs after the loops are stored, so the balance is judged on repaired vertices and bulges.
  const int unbalanced = mLoops->countUnbalanced(fix);
  if (unbalanced > 0) {
    if (fix) {
      info->requestRegen();
      fixed += unbalanced;
    }
    found += unbalanced;
    if (multiloop::haveResources()) report(info, multiloop::message(fix ? kRebalanced : kUnbalanced));
  }

  if (found == 0) return Vorn::eOK;
  info->errorsFound(found);
  if (fixed > 0) info->errorsFixed(fixed);
  // When fixing, each step that raises found raises fixed by the same amount, so any errors give
  // eFixedAllErrors. Otherwise fixed stays 0: two bad vertices give found 2, fixed 0 and
  // eLeftErrorsUnfixed.
  return fixed < found ? Vorn::eLeftErrorsUnfixed : Vorn::eFixedAllErrors;
}
