// Sections, checksums and the entity check.
#include <cstdlib>
#include <cstring>

#include "kernel/api.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/modlsection.h"
#include "win/wstring.h"

namespace {
bool reported(outcome& result, int line) {
  return modelerReportOutcome(result, nullptr, false, modlintf::kSourceFile, line);
}

bool isUserBreak(const outcome& result) {
  return result.error_number() == get_baseutil_errorbase_errmod().message_code(12);
}

// Deletes a section without lumps and wires.
void dropEmpty(BODY*& section) {
  // Either a lump or a wire is enough to keep the section, so a section made only of curves
  // survives.
  if (section && (section->lump() || section->wire())) return;
  modelerDeleteEntity(section);
  section = nullptr;
}

// Used when no normal is given. Polling is ended straight after the slice, before the first
// return, so no result leaves it running.
Vorn::ErrorStatus sliceBodies(BODY* second, BODY* first, BODY*& section) {
  QVR_SLICE slicer;
  beginAcisProgressPolling(true);
  outcome result = slicer.do_slice(second, first, section);
  endAcisProgressPolling();
  // Success without a section means that there is nothing to cut. It is tested before clean_wire,
  // which needs a body to work on.
  if (result.ok() && !section) return Vorn::eOK;
  // Tested before reporting, so a cancelled slice gives its own status and does not reach the
  // error function.
  if (isUserBreak(result)) return Vorn::eUserBreak;
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = slicer.clean_wire(section);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  dropEmpty(section);
  return Vorn::eOK;
}

option_header* checkLevelOption() {
  static option_header* const option = find_option("check_level");
  return option;
}

// Compares the checksums on the mask's bits: true when they differ there.
bool differUnder(const char* stored, const char* current, int mask) {
  // Starts as different, so a comparison that fails without writing a result counts as a
  // difference.
  int differ = 1;
  char* text = nullptr;
  api_compare_entity_checksums(stored, current, mask, differ, text);
  delete[] text;
  return differ != 0;
}
}  // namespace

Vorn::ErrorStatus modelerSectionBody(BODY* first, BODY* second, double* normal, BODY*& section) {
  section = nullptr;
  if (!first || !second) return Vorn::eGeneralModelingFailure;
  // A zero normal cannot be made into a unit vector, so it selects the slicer, which takes none.
  if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0) return sliceBodies(second, first, section);
  beginAcisProgressPolling(true);
  outcome result = api_slice(second, first, unit_vector(normal[0], normal[1], normal[2]), section);
  endAcisProgressPolling();
  // This error code is taken as success and tested before reporting, so no message appears and the
  // cleaning is skipped.
  if (result.error_number() == get_kernel_api_errmod().message_code(0)) return Vorn::eOK;
  if (isUserBreak(result)) return Vorn::eUserBreak;
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = api_clean_wire(section);
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  dropEmpty(section);
  return Vorn::eOK;
}

// The kernel's text is released with delete[] and the caller gets a _strdup copy, which must be
// released with free. A null body leaves checksum untouched; a kernel failure leaves it null.
bool modelerGetChecksum(const BODY* body, char*& checksum) {
  if (!body) return false;
  checksum = nullptr;
  char* text = nullptr;
  if (!api_entity_checksum(const_cast<BODY*>(body), text, 0).ok()) return false;
  checksum = _strdup(text);
  delete[] text;
  return checksum != nullptr;
}

bool modelerDiffBody(const BODY* body, const char* checksum, SolidbridgeBodyDiff& difference) {
  difference = kSolidbridgeBodySame;
  if (!body) return false;
  char* current = nullptr;
  if (!api_entity_checksum(const_cast<BODY*>(body), current, 0).ok()) return false;
  if (checksum && std::strcmp(current, checksum) != 0) {
    // The mask 0x1fffe leaves out bit 0 of the 17, so agreement under it means that bit 0 alone
    // made the difference. The next mask, 0x1fffb, leaves out bit 2 in the same way.
    if (!differUnder(checksum, current, 0x1fffe))
      difference = kSolidbridgeBodyGeometryKindsDiffer;
    else if (!differUnder(checksum, current, 0x1fffb))
      difference = kSolidbridgeBodyVolumeDiffers;
  }
  delete[] current;
  return true;
}

Vorn::ErrorStatus modelerCheckEntity(ENTITY* entity) {
  option_header* level = checkLevelOption();
  if (level) level->push(30);
  ENTITY_LIST problems;
  outcome result = api_check_entity(entity, problems, nullptr, 1);
  // Popped before the result is examined, so the raised level does not outlast the check on either
  // return.
  if (level) level->pop();
  if (!reported(result, __LINE__)) return Vorn::eGeneralModelingFailure;
  // Problems found in the entity give eInvalidInput, which keeps them apart from a check that
  // could not run.
  return problems.count() ? Vorn::eInvalidInput : Vorn::eOK;
}
