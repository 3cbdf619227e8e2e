// Extension of sheets across free boundary edges through the kernel's
// sheet extension.
#include <algorithm>
#include <vector>

#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/sheet_extension.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlextendsheet.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"

// Extends a sheet across chosen boundary edges and can hand back the added faces as a sheet of
// their own. The edges are checked first: each must list exactly one face, and together their end
// vertices must cancel out like those of one chain. Only then are the mode bits turned into kernel
// settings and the extension run inside a kernel frame.
Vorn::ErrorStatus checkExtendEdgeChain(const OvArray<void*>& edges) {
  std::vector<VERTEX*> ends;
  int counter = 0;
  for (int i = 0; i < edges.length(); ++i) {
    auto* entity = static_cast<ENTITY*>(edges[i]);
    if (!entity || !is_EDGE(entity)) return kExtendEdgeNotFree;
    EDGE* edge = static_cast<EDGE*>(entity);
    Darray faces;
    if (getAllEdgeFaces(edge, faces, 0) != Vorn::eOK || faces.length() != 1) return kExtendEdgeNotFree;
    for (VERTEX* v : {edge->start(), edge->end()}) {
      // A vertex adds one when first met and takes one off when met again. An open chain A-B-C-D
      // ends at 2, a closed loop at 0, and two separate edges at 4, which is refused.
      if (std::find(ends.begin(), ends.end(), v) == ends.end()) {
        ends.push_back(v);
        ++counter;
      } else {
        --counter;
      }
    }
  }
  return counter < 3 ? Vorn::eOK : kExtendEdgesNotOneChain;
}

Vorn::ErrorStatus modelerExtendSurface(BODY* sheet, OvArray<void*>& edges, double distance, int mode,
                                       BODY*& newFaces) {
  if (!sheet) return Vorn::eInvalidInput;
  newFaces = nullptr;
  if (Vorn::ErrorStatus s = checkExtendEdgeChain(edges); s != Vorn::eOK) return s;
  if (mode < 0) return Vorn::eNotApplicable;
  const bool bit2 = (mode & kExtendModeBit2) != 0, bit4 = (mode & kExtendModeBit4) != 0;
  // Bit 4 wins over bit 2: with both set the kernel mode is 0 and no new faces are collected.
  const int extensionMode = mode == 0 ? 2 : bit4 ? 0 : bit2 ? 1 : 2;
  const bool wantFaces = mode > 0 && bit2 && !bit4;
  Vorn::ErrorStatus status = Vorn::eOK;
  // A return inside the lambda leaves only the lambda, so the result travels out through status.
  kernel_frame(bb_normal, [&] {
    QVR_LEGACY::EXTEND_SHEET_ADVANCED extension;
    ENTITY_LIST list;
    for (int i = 0; i < edges.length(); ++i) list.add(static_cast<ENTITY*>(edges[i]));
    extension.set_sheet(sheet);
    extension.set_edges(list);
    extension.set_side_edge_extension_type((mode & kExtendSideType1) ? 1 : 0);
    extension.set_extension_mode(extensionMode);
    outcome extended = extension.extend_edges(distance, 0.0);
    if (!modelerReportOutcome(extended, u"Cannot extend edges.\n", false, modlintf::kSourceFile, __LINE__))
      status = Vorn::eGeneralModelingFailure;
    if (!wantFaces) return;
    ENTITY_LIST made;
    extension.get_new_faces(made);
    // newFaces stays null when the extension made no faces.
    if (made.count() == 0) return;
    std::vector<FACE*> faces;
    for (int i = 0; i < made.count(); ++i) faces.push_back(static_cast<FACE*>(made[i]));
    api_sheet_from_ff(static_cast<int>(faces.size()), faces.data(), newFaces);
  });
  return status;
}
