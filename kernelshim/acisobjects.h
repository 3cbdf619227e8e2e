// Freeing kernel-heap objects from inside the adapter, for modules that do
// not compile the kernel's allocation themselves.
#pragma once

#include "kernel/geometry.h"
#include "kernel/lists.h"

// Frees an array of positions from the kernel heap; nulls the pointer.
void acisDeletePositionArray(Yvk::position*& array);
// Frees a block of doubles from the kernel heap; nulls the pointer.
void acisDeleteDoubleArray(double*& block);
// Destroys every list of an array made with new[] and frees it; nulls.
void acisDeleteEntityListArray(ENTITY_LIST*& array);
// Returns 1 and does nothing else.
int acisThrowException(int code);
