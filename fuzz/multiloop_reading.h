// The multi-loop polygon's records read the way a drawing reads them: the
// class is registered and the module's English resource library loaded (the
// DXF reader's messages come from it), as the module's entry does; the
// hatch's bound on lines is lowered for speed.
#pragma once

namespace fuzz {

// Registers the polygon class and loads its resource library, once.
void startMultiloop();

}  // namespace fuzz
