// Removal of the sweep end-face marks, done before bodies are approximated
// for an older save version.
#include "solidbridge/sweepmarks.h"

#include <initializer_list>

#include "kernel/api.h"

void removeSweepEndcapFaceAttribs(ENTITY* entity) {
  if (!entity || entity->identity(0) != BODY_TYPE) return;
  forEachSweepBodyFace(static_cast<BODY*>(entity), [](FACE* face) {
    for (const char* name : {kSweepStartFaceMark, kSweepEndFaceMark})
      if (find_named_attrib(face, name)) QVR_GENERIC_NAMED_ATTRIB::remove(face, name);
  });
}
