// Offset sheets and sculpting with sheets.
#include <algorithm>
#include <vector>

#include "host/perssubentnaming.h"
#include "kernel/api.h"
#include "kernel/sheet_offsets.h"
#include "solidbridge/modlBool.h"
#include "solidbridge/modlGenericAttributes.h"
#include "solidbridge/modlcleanup.h"
#include "solidbridge/modlcopy.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modloffsetsheets.h"
#include "solidbridge/modlreport.h"

namespace {

// Offsets sheet bodies, singly or as a set, and sculpts a body with limiting sheets. For a set,
// the faces of each sheet are tagged with the sheet's index, copies of the sheets are united and
// separated into pieces, and each piece is offset by modelerOffsetSheet. The tag found on an
// offset face then tells which input sheet it belongs to. The tagging and the final cleanup in
// finish go together: a body that gets or inherits tags has to be listed there to lose them.
constexpr char kOffsetTag[] = "Vorn_Surf_Offset_Surfaces";
constexpr int kOffsetAnnotation = 260;

bool reported(outcome& result, const WCHAR* context, bool flag, int line) {
  return modelerReportOutcome(result, context, flag, modlintf::kSourceFile, line);
}

// The repair option set for one offset and put back to its on/off value.
class RepairOption {
 public:
  explicit RepairOption(bool repair) : mOption(find_option("lop_repair_self_int")) {
    if (!mOption) return;
    // Only on or off is remembered: an option that held 5 comes back as 1.
    mWasOn = mOption->count() != 0;
    mOption->set(repair ? 1 : 0);
  }
  ~RepairOption() {
    if (mOption) mOption->set(mWasOn ? 1 : 0);
  }
  RepairOption(const RepairOption&) = delete;
  RepairOption& operator=(const RepairOption&) = delete;

 private:
  option_header* mOption;
  bool mWasOn = false;
};

void tagFaces(BODY* body, int index) {
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  // The tag has to survive copying, uniting, separating and offsetting, because it is read back
  // from the offset faces and not from these. A face that ends up with several tags is sorted out
  // by the reader.
  for (int i = 0; i < faces.count(); ++i)
    QVR_GENERIC_NAMED_ATTRIB::add(faces[i], kOffsetTag, index, Yvk::SplitCopy, Yvk::MergeKeepAll, Yvk::TransIgnore,
                                  Yvk::CopyCopy);
}

// Ends the call: tags off every listed body, the temporary pieces deleted.
Vorn::ErrorStatus finish(Vorn::ErrorStatus status, const std::vector<BODY*>& tagged, std::vector<BODY*>& temporary) {
  for (BODY* b : temporary) modelerDeleteEntity(b);
  temporary.clear();
  // The list may hold nulls, from slots that received no face.
  for (BODY* b : tagged)
    if (b) modelerRemoveIntAttribsFromBody(b, kOffsetTag);
  return status;
}

}  // namespace

Vorn::ErrorStatus modelerOffsetSheet(BODY* sheet, double distance, BODY*& offset, bool repairSelfIntersections,
                                     PersSubentNaming::AnnotationData** annotations) {
  QVR_OFFSET op;
  anno_agent_v216 agent(&op, kOffsetAnnotation);
  PersSubentNaming::YvkAnnotations anno(&op, &agent);
  // Annotations are switched on before the operation runs and are reset below on success and
  // failure alike.
  if (annotations) anno.setAnnotation(1);
  op.set_attached(false);
  op.set_body(sheet, distance);
  Vorn::ErrorStatus status = Vorn::eOK;
  {
    // The inner block ends the option's change as soon as the offset is done, before the
    // annotation data is read.
    RepairOption repair(repairSelfIntersections);
    outcome result = op.compute();
    if (!reported(result, nullptr, false, __LINE__)) {
      status = Vorn::eGeneralModelingFailure;
    } else {
      result = op.get_sheet(offset);
      if (!reported(result, nullptr, false, __LINE__)) status = Vorn::eGeneralModelingFailure;
    }
  }
  if (annotations) {
    // The data is collected ahead of the reset, and only for an offset that succeeded.
    if (status == Vorn::eOK) anno.getOffsetAnnotationData(*annotations);
    anno.resetAnnotation();
  }
  return status;
}

Vorn::ErrorStatus modelerOffsetSheets(const OvArray<BODY*>& sheets, double distance, OvArray<BODY*>& offsets,
                                      bool repairSelfIntersections, PersSubentNaming::AnnotationData** annotations) {
  const int n = sheets.length();
  if (n < 1) return Vorn::eInvalidInput;
  std::vector<BODY*> tagged, temporary;
  for (int i = 0; i < n; ++i)
    if (sheets[i] && is_BODY(sheets[i])) {
      // The tag is the position in sheets, counted over skipped entries too, so it can serve
      // directly as an index into slots.
      tagFaces(sheets[i], i);
      tagged.push_back(sheets[i]);
    }
  // One body of copies of all the sheets, so that touching ones offset together.
  ENTITY* first = nullptr;
  BODY* united = nullptr;
  if (modelerCopyEntity(sheets[0], first) == Vorn::eOK) united = static_cast<BODY*>(first);
  for (int i = 1; i < n; ++i) {
    ENTITY* copy = nullptr;
    // A sheet that cannot be copied is left out of the union, and its slot stays null.
    if (modelerCopyEntity(sheets[i], copy) != Vorn::eOK || !copy) continue;
    BODY* next = static_cast<BODY*>(copy);
    modelerBoolOperBodies(OvDb::kBoolUnite, next, united);
    // The copy is deleted only if the union left the pointer set.
    if (next) modelerDeleteEntity(next);
  }
  OvArray<void*> found;
  Vorn::ErrorStatus status = united ? modelerSeparateBody(united, found) : Vorn::eGeneralModelingFailure;
  std::vector<BODY*> pieces;
  if (status == Vorn::eOK || found.length() > 0) {
    for (int i = 0; i < found.length(); ++i) pieces.push_back(static_cast<BODY*>(found[i]));
    // The separation may or may not list the united body among its pieces. It is added here only
    // when it is not listed, so that finish deletes it once.
    if (united && std::find(pieces.begin(), pieces.end(), united) == pieces.end()) temporary.push_back(united);
  } else {
    // Nothing was separated, so the united body is offset as a single piece and the failed
    // separation does not count as an error.
    if (united) pieces.push_back(united);
    status = Vorn::eOK;
  }
  for (BODY* p : pieces) temporary.push_back(p);

  std::vector<BODY*> slots(n, nullptr);
  for (BODY* piece : pieces) {
    BODY* offsetPiece = nullptr;
    Vorn::ErrorStatus s = modelerOffsetSheet(piece, distance, offsetPiece, repairSelfIntersections, annotations);
    if (s != Vorn::eOK || !offsetPiece) {
      // Nobody else holds the sheets made so far.
      for (BODY*& slot : slots)
        if (slot) modelerDeleteEntity(slot);
      // The offsets array has not been touched yet, so after a failed piece the caller gets no
      // partial set.
      return finish(s, tagged, temporary);
    }
    tagged.push_back(offsetPiece);
    ENTITY_LIST faces;
    api_get_faces(offsetPiece, faces);
    for (int i = 0; i < faces.count(); ++i) {
      OvArray<int64_t> values;
      modelerGetIntAttribsFromEntity(faces[i], kOffsetTag, values);
      // Only a face with exactly one tag in range can be given to a sheet. Faces with no tag, or
      // with several, are passed over.
      if (values.length() != 1 || values[0] < 0 || values[0] >= n) continue;
      const int k = static_cast<int>(values[0]);
      FACE* face = static_cast<FACE*>(faces[i]);
      BODY* sheet = nullptr;
      outcome made = api_sheet_from_ff(1, &face, sheet);
      if (!sheet) continue;
      reported(made, nullptr, true, __LINE__);
      if (!slots[k]) {
        // The first face found for a sheet becomes its body and later ones are united into it:
        // with three faces tagged 2, the first fills slots[2] and the other two are joined to it.
        slots[k] = sheet;
      } else {
        status = modelerBoolOperBodies(OvDb::kBoolUnite, sheet, slots[k]);
        if (sheet) modelerDeleteEntity(sheet);
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    // One entry is appended for each input sheet, null included, so that the order matches sheets.
    // If the second of three sheets received no face, the array gains a body, a null and a body.
    offsets.append(slots[k]);
    tagged.push_back(slots[k]);
  }
  return finish(status, tagged, temporary);
}

Vorn::ErrorStatus modelerSculptWithSheets(BODY* body, bool operation, bool autoCopy, double edgeCoincidenceTolerance,
                                          const OvArray<void*>& limitSheets, const OvArray<int>&, BODY*& result) {
  QVR_SCULPT_WITH_SHEETS sculpt;
  sculpt.set_autocopy(autoCopy);
  sculpt.set_operation(operation ? 1 : 0);
  sculpt.set_edge_coin_tol(edgeCoincidenceTolerance);
  // The body goes in before the limiting sheets, and compute runs once all of them are added; a
  // failure at any step returns with result as it was.
  outcome set = sculpt.set_body(body);
  if (!reported(set, u"QVR_SCULPT_WITH_SHEETS failed to set body.\n", true, __LINE__))
    return Vorn::eGeneralModelingFailure;
  for (int i = 0; i < limitSheets.length(); ++i) {
    // Null entries are skipped and are not an error.
    if (!limitSheets[i]) continue;
    outcome added = sculpt.add_limit_sheet(static_cast<BODY*>(limitSheets[i]), 0, false);
    if (!reported(added, u"QVR_SCULPT_WITH_SHEETS failed to set limiting body.\n", true, __LINE__))
      return Vorn::eGeneralModelingFailure;
  }
  outcome computed = sculpt.compute(operation ? 1 : 0);
  if (!reported(computed, nullptr, false, __LINE__)) return Vorn::eGeneralModelingFailure;
  result = sculpt.get_body();
  return Vorn::eOK;
}
