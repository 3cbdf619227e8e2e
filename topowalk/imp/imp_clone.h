// Assignment of the public objects: the own implementation gives way to a
// clone of the source's; nothing changes when there is none or the clone
// fails.
#pragma once

namespace topowalk {

template <class Imp>
void replaceByClone(Imp*& own, const Imp* source) {
  if (source == nullptr) return;
  Imp* copy = source->clone();
  if (copy == nullptr) return;
  delete own;
  own = copy;
}

}  // namespace topowalk
