// Removal of the sweep end-face marks, done before bodies are approximated
// for an older save version.
#include "solidbridge/sweepmarks.h"

#include <initializer_list>

#include "kernel/api.h"

void removeSweepEndcapFaceAttribs(ENTITY* entity) {
  if (!entity || entity->identity(0) != BODY_TYPE) return;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(static_cast<BODY*>(entity), faces, edges, vertices);
  faces.init();
  while (ENTITY* face = faces.next()) {
    for (const char* name : {"sweep_start_face", "sweep_end_face"})
      if (find_named_attrib(face, name)) QVR_GENERIC_NAMED_ATTRIB::remove(face, name);
  }
}
