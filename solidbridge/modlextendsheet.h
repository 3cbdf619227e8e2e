// Extension of a sheet body (a surface of the host) across chosen free
// boundary edges by a distance, with the new faces handed back as a sheet
// of their own when the mode asks for them.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BODY;

// Statuses of the extension outside the named ones: an edge not bounded by
// exactly one face (or whose faces cannot be collected), and edges that do
// not form one chain.
constexpr Vorn::ErrorStatus kExtendEdgeNotFree = static_cast<Vorn::ErrorStatus>(20097);
constexpr Vorn::ErrorStatus kExtendEdgesNotOneChain = static_cast<Vorn::ErrorStatus>(20098);

// Mode bits: 1 chooses side-edge extension type 1 instead of 0; 2 and 4
// choose the extension mode (none: 2 for mode 0, else the kernel's mode 2;
// 4: mode 0; 2 without 4: mode 1, and the new faces come back in newFaces).
constexpr int kExtendSideType1 = 1;
constexpr int kExtendModeBit2 = 2;
constexpr int kExtendModeBit4 = 4;

// The edges in array order: each must have exactly one face
// (kExtendEdgeNotFree), and their ends, counted up on a first meeting and
// down on a second, must come to below 3 (kExtendEdgesNotOneChain): an open
// chain ends at 2, a closed loop at 0.
Vorn::ErrorStatus checkExtendEdgeChain(const OvArray<void*>& edges);
// eOK; eInvalidInput for a null sheet; the chain check's statuses; eNotApplicable
// for a negative mode; eGeneralModelingFailure when the extension fails
// (the new faces are still collected when the mode asks for them).
// newFaces is null unless a sheet of the new faces was made; it is the caller's.
Vorn::ErrorStatus modelerExtendSurface(BODY* sheet, OvArray<void*>& edges, double distance, int mode,
                                       BODY*& newFaces);
