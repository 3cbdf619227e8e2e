// A static R-tree over axis-aligned boxes, packed by sort-tile-recursive:
// built once over a whole set of boxes (loops or edges), it answers which
// boxes contain or overlap a query box in time that grows with the answer,
// not with the set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mloop {

struct Box {
  double minX, minY, maxX, maxY;
  // Borders included; a comparison with a coordinate that is not a number
  // fails, so such a box neither contains nor is contained.
  bool contains(const Box& q) const { return minX <= q.minX && maxX >= q.maxX && minY <= q.minY && maxY >= q.maxY; }
  // Touching boxes overlap; a comparison with a coordinate that is not a
  // number does not separate the boxes.
  bool overlaps(const Box& q) const { return !(q.minX > maxX || minX > q.maxX || q.minY > maxY || minY > q.maxY); }
  bool finite() const { return !std::isnan(minX) && !std::isnan(minY) && !std::isnan(maxX) && !std::isnan(maxY); }
};

class BoxTree {
 public:
  explicit BoxTree(const std::vector<Box>& boxes);

  // Calls visit(i) for every box i that contains q, in no particular order.
  template <class Visit>
  void containing(const Box& q, Visit&& visit) const {
    matching([&](const Box& b) { return b.contains(q); }, visit);
  }

  // Calls visit(i) for every box i that overlaps q, in no particular order.
  // Boxes with a coordinate that is not a number may or may not be visited,
  // but they never hide a finite box from the search.
  template <class Visit>
  void overlapping(const Box& q, Visit&& visit) const {
    matching([&](const Box& b) { return b.overlaps(q); }, visit);
  }

  // Calls visit(i) for every box i that passes the test, walking the nodes
  // whose box passes it: a test that a box passes only when a node holding it
  // passes too.
  template <class Test, class Visit>
  void matching(Test&& test, Visit&& visit) const {
    if (levels_.empty()) return;
    stack_.clear();
    const std::vector<Node>& top = levels_.back();
    for (uint32_t n = 0; n < top.size(); ++n) stack_.push_back({uint32_t(levels_.size() - 1), n});
    while (!stack_.empty()) {
      const auto [level, at] = stack_.back();
      stack_.pop_back();
      const Node& node = levels_[level][at];
      if (!test(node.box)) continue;
      for (uint32_t c = node.first; c < node.first + node.count; ++c) {
        if (level == 0) {
          if (test(boxes_[c])) visit(items_[c]);
        } else {
          stack_.push_back({level - 1, c});
        }
      }
    }
  }

  // Calls visit(i, j) once for every pair of boxes i < j that overlap, in no
  // particular order, by walking the pairs of nodes that overlap. Finite
  // boxes only, as for overlapping.
  template <class Visit>
  void overlappingPairs(Visit&& visit) const {
    if (levels_.empty()) return;
    std::vector<NodePair> pending;
    const uint32_t top = uint32_t(levels_.size() - 1);
    for (uint32_t a = 0; a < levels_[top].size(); ++a)
      for (uint32_t b = a; b < levels_[top].size(); ++b) pending.push_back({top, a, b});
    while (!pending.empty()) {
      const NodePair p = pending.back();
      pending.pop_back();
      const Node &na = levels_[p.level][p.a], &nb = levels_[p.level][p.b];
      if (!na.box.overlaps(nb.box)) continue;
      for (uint32_t i = na.first; i < na.first + na.count; ++i) {
        for (uint32_t j = p.a == p.b ? i + 1 : nb.first; j < nb.first + nb.count; ++j) {
          if (p.level > 0) {
            pending.push_back({p.level - 1, i, j});
          } else if (boxes_[i].overlaps(boxes_[j])) {
            visit(std::min(items_[i], items_[j]), std::max(items_[i], items_[j]));
          }
        }
        if (p.level > 0 && p.a == p.b) pending.push_back({p.level - 1, i, i});
      }
    }
  }

 private:
  struct NodePair {
    uint32_t level, a, b;
  };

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

namespace mloop {

// Boxes under slot numbers that come and go: a packed tree over the boxes
// present at its last build and a list of the boxes added or moved since,
// rebuilt when the list grows long. Slots are not reused.
class BoxIndex {
 public:
  // Slots 0 .. n-1 for the given boxes, in one build.
  void assign(const std::vector<Box>& boxes);
  uint32_t add(const Box& b);
  void move(uint32_t slot, const Box& b);
  void remove(uint32_t slot);
  void clear();
  size_t live() const { return live_; }
  size_t dead() const { return boxes_.size() - live_; }

  // Calls visit(slot) once for every present box that overlaps q, in no
  // particular order; boxes that are not finite are kept in the list and
  // tested one by one.
  template <class Visit>
  void overlapping(const Box& q, Visit&& visit) const {
    search([&q](const Box& b) { return b.overlaps(q); }, visit);
  }
  // The same for the boxes that contain q.
  template <class Visit>
  void containing(const Box& q, Visit&& visit) const {
    search([&q](const Box& b) { return b.contains(q); }, visit);
  }
  // Calls visit(s, t) once for every pair of slots s < t whose boxes overlap,
  // of the boxes in the tree: those present at the last build, not moved
  // since, and finite.
  template <class Visit>
  void overlappingPairs(Visit&& visit) const {
    if (!tree_) return;
    tree_->overlappingPairs([&](uint32_t a, uint32_t b) {
      const uint32_t s = treeSlots_[a], t = treeSlots_[b];
      if (state_[s] == kInTree && state_[t] == kInTree) visit(std::min(s, t), std::max(s, t));
    });
  }
  const Box& box(uint32_t slot) const { return boxes_[slot]; }

 private:
  enum : uint8_t { kGone, kInTree, kRecent };
  void rebuild();
  template <class Test, class Visit>
  void search(Test test, Visit& visit) const {
    if (tree_)
      tree_->matching(test, [&](uint32_t k) {
        if (state_[treeSlots_[k]] == kInTree) visit(treeSlots_[k]);
      });
    for (uint32_t s : recent_)
      if (state_[s] == kRecent && test(boxes_[s])) visit(s);
  }

  std::vector<Box> boxes_;
  std::vector<uint8_t> state_;
  std::vector<uint32_t> recent_;     // slots added or moved since the build (and not finite ones)
  std::vector<uint32_t> treeSlots_;  // the slot of each box of the tree
  std::unique_ptr<BoxTree> tree_;
  size_t live_ = 0;
  size_t others_ = 0;  // boxes in the list at the build: the boxes that are not finite
};

// Visits the pairs i < j of the n boxes that overlap, in the order of a sweep
// that takes the boxes in their given order and, for each, the later boxes in
// order: by i, then by j. row(i) false skips the pairs of i; pair(i, j) true
// stops the visit and makes the result true. Boxes that are not finite are
// compared one by one, by Box::overlaps like the others.
template <class Row, class Pair>
bool sweepPairs(const Box* boxes, size_t n, Row&& row, Pair&& pair) {
  constexpr size_t kDirect = 32;
  if (n <= kDirect) {
    for (size_t i = 0; i < n; ++i) {
      if (!row(i)) continue;
      for (size_t j = i + 1; j < n; ++j)
        if (boxes[i].overlaps(boxes[j]) && pair(i, j)) return true;
    }
    return false;
  }
  std::vector<Box> finite;
  std::vector<uint32_t> finiteAt, other;
  for (size_t i = 0; i < n; ++i) {
    if (boxes[i].finite()) {
      finite.push_back(boxes[i]);
      finiteAt.push_back(uint32_t(i));
    } else {
      other.push_back(uint32_t(i));
    }
  }
  const BoxTree tree(finite);
  std::vector<uint32_t> later;
  for (size_t i = 0; i < n; ++i) {
    if (!row(i)) continue;
    later.clear();
    if (!boxes[i].finite()) {
      for (size_t j = i + 1; j < n; ++j)
        if (boxes[i].overlaps(boxes[j])) later.push_back(uint32_t(j));
    } else {
      tree.overlapping(boxes[i], [&](uint32_t k) {
        if (finiteAt[k] > i) later.push_back(finiteAt[k]);
      });
      for (uint32_t j : other)
        if (j > i && boxes[i].overlaps(boxes[j])) later.push_back(j);
      std::sort(later.begin(), later.end());
    }
    for (uint32_t j : later)
      if (pair(i, size_t(j))) return true;
  }
  return false;
}

}  // namespace mloop
