// Healing of shells: face orientations made to agree.
#pragma once

#include "kernel/outcome.h"

class SHELL;

class QVR_HEAL {
 public:
  // Turns faces of the shell so that every edge two of its faces share is
  // used once each way; a closed shell ends facing outwards. The same work
  // as api_fix_faces_orient.
  static outcome fix_shell_orient(SHELL* shell);
};
