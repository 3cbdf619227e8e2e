// Deleting a chain of objects linked through a member pointer. Internal to
// the kernel stand-in.
#pragma once

// Deletes first and every object after it along link.
template <class T>
void delete_chain(T* first, T* T::*link) {
  while (first) {
    T* next = first->*link;
    delete first;
    first = next;
  }
}
