// A static R-tree over axis-aligned boxes, packed by sort-tile-recursive:
// built once over a whole set of loops, it answers which boxes contain a
// query box in time that grows with the answer, not with the set.
#pragma once

#include <cstdint>
#include <vector>

namespace mloop {

struct Box {
  double minX, minY, maxX, maxY;
  // Borders included; false whenever a coordinate is not a number.
  bool contains(const Box& q) const { return minX <= q.minX && maxX >= q.maxX && minY <= q.minY && maxY >= q.maxY; }
};

class BoxTree {
 public:
  explicit BoxTree(const std::vector<Box>& boxes);

  // Calls visit(i) for every box i that contains q, in no particular order.
  template <class Visit>
  void containing(const Box& q, Visit&& visit) const {
    if (levels_.empty()) return;
    stack_.clear();
    const std::vector<Node>& top = levels_.back();
    for (uint32_t n = 0; n < top.size(); ++n) stack_.push_back({uint32_t(levels_.size() - 1), n});
    while (!stack_.empty()) {
      const auto [level, at] = stack_.back();
      stack_.pop_back();
      const Node& node = levels_[level][at];
      if (!node.box.contains(q)) continue;
      for (uint32_t c = node.first; c < node.first + node.count; ++c) {
        if (level == 0) {
          if (boxes_[c].contains(q)) visit(items_[c]);
        } else {
          stack_.push_back({level - 1, c});
        }
      }
    }
  }

 private:
  struct Node {
    Box box;
    uint32_t first, count;  // a range of the level below, or of the items for level 0
  };
  struct Pending {
    uint32_t level, at;
  };

  std::vector<uint32_t> items_;  // box numbers in leaf order
  std::vector<Box> boxes_;       // their boxes, in the same order
  std::vector<std::vector<Node>> levels_;
  mutable std::vector<Pending> stack_;
};

}  // namespace mloop
