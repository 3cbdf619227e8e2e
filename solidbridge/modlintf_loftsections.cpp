// Cross sections of lofts: a wire's ordered edges with their coedges, the
// lofting interface's coedge records and the loft classes' sections from
// host profiles.
#include <new>
#include <vector>

#include "kernel/api.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlloft.h"

namespace {
// Turns wires and host profiles into the ordered coedge arrays that lofting works on. The wire
// functions go through orderedEdges, which gathers and sorts a wire's edges, and then take one
// coedge per edge in that order. makeCoedgeLists builds an array of records by way of
// makeCoedgeList, and freeCoedgeLists releases that array with the arrays inside it.
// makeLoftSections instead takes its coedges from the host profiles, and its result goes back
// through deleteLoftSections.
void printCoedgeListFailure() {
  if (ModelerPrintFunc print = modlintf::host().print) print(u"\n%s\n", u"Failed to initialize coedge list.\n");
}

// The wire's edges in chain order; eGeneralModelingFailure for none.
Vorn::ErrorStatus orderedEdges(ENTITY* wire, Darray& edges) {
  // A null wire, or an entity that is not a BODY, goes on as a null body, and getAllWireEdges
  // decides the status for it.
  BODY* body = wire && is_BODY(wire) ? static_cast<BODY*>(wire) : nullptr;
  Vorn::ErrorStatus status = getAllWireEdges(body, edges, 0);
  if (status == Vorn::eOK) status = orderWireEdges(edges);
  if (status != Vorn::eOK) return status;
  return edges.length() > 0 ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}
}  // namespace

Vorn::ErrorStatus getProfileEdges(ENTITY* wire, OvArray<void*>& edges, OvArray<void*>& coedges) {
  Darray ordered;
  const Vorn::ErrorStatus status = orderedEdges(wire, ordered);
  if (status != Vorn::eOK) return status;
  // The outputs are cleared only once the edges are known to be good, so a failure leaves the
  // caller's arrays as they were. Afterwards coedges[i] belongs to edges[i].
  edges.removeAll();
  coedges.removeAll();
  for (int i = 0; i < ordered.length(); ++i) {
    auto* edge = static_cast<EDGE*>(ordered[i]);
    edges.append(edge);
    coedges.append(edge->coedge());
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus makeCoedgeList(BODY* wire, Loft_Connected_Coedge_List& list) {
  Darray edges;
  const Vorn::ErrorStatus status = orderedEdges(wire, edges);
  if (status != Vorn::eOK) return status;
  const int count = edges.length();
  COEDGE** coedges = nullptr;
  outcome made = kernel_frame(bb_none, [&] {
    coedges = static_cast<COEDGE**>(acis_allocate(sizeof(COEDGE*) * count, eDefault, eNewArray));
  });
  // Nothing to fill when the frame could not make the array.
  if (!made.ok() || !coedges) return Vorn::eGeneralModelingFailure;
  // The record takes over the array here, and any pointer it held before is overwritten, so it
  // should own nothing on entry. freeCoedgeList later discards it with the matching array form.
  list.coedge_list = coedges;
  list.n_list = 0;
  for (int i = 0; i < count; ++i) list.coedge_list[list.n_list++] = static_cast<EDGE*>(edges[i])->coedge();
  return Vorn::eOK;
}

Vorn::ErrorStatus makeCoedgeLists(const OvArray<void*>& wires, Loft_Connected_Coedge_List*& lists) {
  lists = nullptr;
  const int count = wires.length();
  if (count < 1) return Vorn::eGeneralModelingFailure;
  void* block = nullptr;
  try {
    block = acis_allocate(sizeof(Loft_Connected_Coedge_List) * count, eDefault, eNewArray);
  } catch (const std::bad_alloc&) {
    block = nullptr;
  }
  // No records, nothing filled.
  if (!block) return Vorn::eGeneralModelingFailure;
  lists = static_cast<Loft_Connected_Coedge_List*>(block);
  // The block is raw memory, so the records are constructed before the first is filled; a failure
  // halfway then leaves no unconstructed record behind.
  for (int i = 0; i < count; ++i) new (&lists[i]) Loft_Connected_Coedge_List();
  for (int i = 0; i < count; ++i) {
    const Vorn::ErrorStatus status = makeCoedgeList(static_cast<BODY*>(wires[i]), lists[i]);
    if (status != Vorn::eOK) {
      printCoedgeListFailure();
      return status;
    }
    // Only the first record starts a chain: three wires give 0, 1, 1.
    lists[i].follows_previous = i == 0 ? 0 : 1;
    lists[i].cross_tangents = 0;
  }
  return Vorn::eOK;
}

void freeCoedgeList(Loft_Connected_Coedge_List& list) {
  if (list.coedge_list) acis_discard(list.coedge_list, eDeleteArray);
  // Clearing the pointer and the count makes a second call on the same record do nothing.
  list.coedge_list = nullptr;
  list.n_list = 0;
}

void freeCoedgeLists(Loft_Connected_Coedge_List* lists, int count) {
  if (!lists) return;
  // count must be the number of wires the array was made for, since the block does not carry its
  // own length.
  for (int i = 0; i < count; ++i) freeCoedgeList(lists[i]);
  acis_discard(lists, eDeleteArray);
}

Vorn::ErrorStatus makeLoftSections(const OvArray<OvDbLoftProfileData*>& profiles,
                                   QVR_LOFT_COMMON::SECTION*& sections) {
  sections = nullptr;
  const int count = profiles.length();
  try {
    // No profiles still gives a non-null, empty array and eOK, so callers must check the count
    // themselves if they need sections.
    sections = new QVR_LOFT_COMMON::SECTION[count];
  } catch (const std::bad_alloc&) {
    return Vorn::eGeneralModelingFailure;
  }
  for (int i = 0; i < count; ++i) {
    const OvDbLoftProfileData* profile = profiles[i];
    // A null profile keeps its default section, so that section i still matches profile i.
    if (!profile) continue;
    OvArray<void*> coedges;
    profile->getCoedgeList(coedges);
    if (coedges.isEmpty()) {
      printCoedgeListFailure();
      return Vorn::eGeneralModelingFailure;
    }
    std::vector<COEDGE*> copy(coedges.length());
    for (int k = 0; k < coedges.length(); ++k) copy[k] = static_cast<COEDGE*>(coedges[k]);
    sections[i].set_coedges(static_cast<int>(copy.size()), copy.data());
  }
  return Vorn::eOK;
}

void deleteLoftSections(QVR_LOFT_COMMON::SECTION* sections) { delete[] sections; }
