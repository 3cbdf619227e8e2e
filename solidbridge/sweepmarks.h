// The marks a sweep leaves on the end faces of the body it made: named
// attributes on its start face and on its end face.
#pragma once

#include "kernel/topology.h"

inline constexpr char kSweepStartFaceMark[] = "sweep_start_face";
inline constexpr char kSweepEndFaceMark[] = "sweep_end_face";

// Calls visit with every face of every shell of every lump of a body, in the
// order of the body's graph; the sweep marks are looked for on these.
template <class Visit>
void forEachSweepBodyFace(const BODY* body, Visit&& visit) {
  for (LUMP* lump = body->lump(); lump; lump = lump->next())
    for (SHELL* shell = lump->shell(); shell; shell = shell->next())
      for (FACE* face = shell->first_face(); face; face = face->next_face()) visit(face);
}

// Removes both marks from every face of a body; does nothing for null or
// another kind of entity.
void removeSweepEndcapFaceAttribs(ENTITY* entity);
