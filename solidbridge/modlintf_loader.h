// The kernel message loader the modeler creates: the adapter's loader, held
// on the kernel heap.
#pragma once

#include "win/types.h"

class message_loader;

namespace modlintf {
// ".\" + resource folder + "yvkm219" + "res.dll"; the loader becomes the
// kernel's. Null when the kernel heap has no room.
message_loader* createMessageLoader(const WCHAR* resourceFolder);
// Destroys it and gives its memory back to the kernel heap; null is ignored.
void destroyMessageLoader(message_loader* loader);
}  // namespace modlintf
