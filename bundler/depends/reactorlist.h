// A process-wide list of caller-implemented reactors: registration order,
// duplicates allowed, null refused, removal of the first occurrence.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace OvDwgDepends {

template <class Reactor>
class ReactorList {
 public:
  bool add(Reactor* reactor) {
    if (reactor == nullptr) return false;
    mList.push_back(reactor);
    return true;
  }
  bool remove(Reactor* reactor) {
    if (reactor == nullptr) return false;
    auto it = std::find(mList.begin(), mList.end(), reactor);
    if (it == mList.end()) return false;
    mList.erase(it);
    return true;
  }
  // Calls visit on each reactor, by index: a reactor may register or remove
  // reactors while it is called.
  template <class Visit>
  void forEach(Visit visit) const {
    for (size_t i = 0; i < mList.size(); ++i) visit(mList[i]);
  }

 private:
  std::vector<Reactor*> mList;
};

}  // namespace OvDwgDepends
