// Lofts, skins, blends, network and patch surfaces: the cross sections the
// kernel's lofting interfaces and loft classes take, made from wire bodies
// and host profiles, and the exports that build surfaces and solids through
// them.
#pragma once

#include "host/dbloftoptions.h"
#include "host/dbloftprofile.h"
#include "host/errorstatus.h"
#include "host/ovarray.h"
#include "kernel/lofts.h"

class BODY;
class COEDGE;
class ENTITY;
class FACE;

// --- Sections -----------------------------------------------------------------

// The wire's edges in chain order and the coedge of each (both emptied
// first). The collectors' failure as they give it; eGeneralModelingFailure
// for a wire of no edge (both arrays untouched).
Vorn::ErrorStatus getProfileEdges(ENTITY* wire, OvArray<void*>& edges, OvArray<void*>& coedges);
// Fills the record with the coedges of the wire's edges in chain order (its
// coedge array on the kernel heap, freed with freeCoedgeLists or
// freeCoedgeList). eGeneralModelingFailure for no edges or when the array
// cannot be made (the record then untouched).
Vorn::ErrorStatus makeCoedgeList(BODY* wire, Loft_Connected_Coedge_List& list);
// One record per wire (null and eGeneralModelingFailure for no wire or
// when the records cannot be allocated): the first marked 0, the others 1,
// none taking cross tangents. The first failing wire prints the coedge-list
// message and gives its status. The caller frees with freeCoedgeLists,
// whatever the result.
Vorn::ErrorStatus makeCoedgeLists(const OvArray<void*>& wires, Loft_Connected_Coedge_List*& lists);
// Frees the record's coedge array.
void freeCoedgeList(Loft_Connected_Coedge_List& list);
// Frees the count records' coedge arrays and the records; nothing for null.
void freeCoedgeLists(Loft_Connected_Coedge_List* lists, int count);
// One kernel section per profile (a null profile leaves its section
// empty); eGeneralModelingFailure, after the coedge-list message, for a
// profile without coedges. sections is handed out (free it with
// deleteLoftSections) unless its allocation failed.
Vorn::ErrorStatus makeLoftSections(const OvArray<OvDbLoftProfileData*>& profiles,
                                   QVR_LOFT_COMMON::SECTION*& sections);
void deleteLoftSections(QVR_LOFT_COMMON::SECTION* sections);

// --- Lofts and skins ------------------------------------------------------------

// Each sets result to null first and gives eOK only with a body in result
// (the caller's), otherwise eGeneralModelingFailure.
//
// A skin or loft through the wire bodies curves, along one guide and a
// path (may be null), by the host's options.
Vorn::ErrorStatus modelerSkinCurves(OvArray<void*>& curves, OvArray<void*>& guides, ENTITY* path, bool solid,
                                    OvDbLoftOptions& options, BODY*& result);
// A loft through host profiles: directly through the kernel's loft class
// when an edge or point section asks for it, else as modelerSkinCurves.
Vorn::ErrorStatus modelerLoftProfiles(const OvArray<OvDbLoftProfileData*>& sections,
                                      const OvArray<OvDbLoftProfileData*>& guides, OvDbLoftProfileData* path,
                                      bool solid, OvDbLoftOptions& options, BODY*& result);
// Older exports that make no body: eGeneralModelingFailure always.
Vorn::ErrorStatus modelerLoftEdges(OvArray<void*>& sections, OvArray<int>& unused1, OvArray<int>& unused2,
                                   OvArray<double>& unused3, bool solid, OvDbLoftOptions& options, BODY*& result);
Vorn::ErrorStatus modelerLoftFaces(FACE* first, FACE* second, double unused1, double unused2, bool unused3,
                                   OvDbLoftOptions& options, BODY*& result);

// --- Blend, network and patch surfaces --------------------------------------------

// A sheet lofted through the profiles along the guides.
Vorn::ErrorStatus modelerQvrBlendEdges(OvArray<OvDbLoftProfileData*>& profiles,
                                       OvArray<OvDbLoftProfileData*>& guides, OvDbLoftOptions& options,
                                       BODY*& result);
// A blend sheet between exactly two profiles (else eGeneralModelingFailure
// with result untouched).
Vorn::ErrorStatus modelerQvrBlendSurface(OvArray<OvDbLoftProfileData*>& profiles, OvDbBlendOptions& options,
                                         BODY*& result);
// A sheet through a network of at least two u and two v profiles (else
// eGeneralModelingFailure, outputs untouched); networkCoedge gets the
// coedge of the first edge made along a network curve, or null.
Vorn::ErrorStatus modelerQvrNetworkSurface(OvArray<OvDbLoftProfileData*>& uProfiles,
                                           OvArray<OvDbLoftProfileData*>& vProfiles, BODY*& result,
                                           COEDGE*& networkCoedge);
// A patch filling the first boundary record's edges (OvDbPatchRecord*),
// passing through the constraint records' edges and point edges; eUserBreak
// after a user break.
Vorn::ErrorStatus modelerQvrPatchSurface(OvArray<void*>& boundaries, OvArray<void*>& constraints, BODY*& result);

// The coedge of the body's first edge (in the kernel's order) that has a
// skin progenitor of kind 10; null for none or a null body.
COEDGE* findSkinAnnotatedCoedge(SkinAnnoManager* manager, BODY* body);
// Builds the network's body in a kernel frame while an annotation manager
// records it; result and networkCoedge are null first. A manager that
// cannot be allocated makes result code 0 of the kernel api module.
void buildNetworkBodyAnnotated(outcome& result, QVR_NETWORK_LOFT& loft, BODY*& body, COEDGE*& networkCoedge);
