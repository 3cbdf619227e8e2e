// Offsets of sheet bodies for the host's surface commands (one sheet, or
// several offset together and split back by the sheet each face came from)
// and sculpting a solid out of a body with limiting sheets.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BODY;
namespace PersSubentNaming {
class AnnotationData;
}

// eOK or eGeneralModelingFailure; annotations (null: none wanted) receives
// the offset faces with the faces they came from.
Vorn::ErrorStatus modelerOffsetSheet(BODY* sheet, double distance, BODY*& offset, bool repairSelfIntersections,
                                     PersSubentNaming::AnnotationData** annotations);
// One offset sheet per input appended to offsets in input order (null where
// an input gave no offset face); eInvalidInput for no input.
Vorn::ErrorStatus modelerOffsetSheets(const OvArray<BODY*>& sheets, double distance, OvArray<BODY*>& offsets,
                                      bool repairSelfIntersections, PersSubentNaming::AnnotationData** annotations);
// The integer array is not read.
Vorn::ErrorStatus modelerSculptWithSheets(BODY* body, bool operation, bool autoCopy, double edgeCoincidenceTolerance,
                                          const OvArray<void*>& limitSheets, const OvArray<int>&, BODY*& result);
