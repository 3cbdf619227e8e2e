// The apartment state the activation functions consult.
#pragma once

namespace standin::com {

// Whether this thread may create objects: it initialised COM, or some thread
// of the process joined the multithreaded apartment.
bool apartmentReady();

// Called when the last initialised thread of the process uninitialises.
void unloadClassModules();

}  // namespace standin::com
