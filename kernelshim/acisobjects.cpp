// Kernel-heap object release for other modules.
#include "kernelshim/acisobjects.h"

#include "kernel/heap.h"

void acisDeletePositionArray(Yvk::position*& array) {
  acis_discard(array, eDeleteArray);
  array = nullptr;
}

void acisDeleteDoubleArray(double*& block) {
  acis_discard(block, eFree);
  block = nullptr;
}

void acisDeleteEntityListArray(ENTITY_LIST*& array) {
  delete[] array;
  array = nullptr;
}

int acisThrowException(int) { return 1; }
