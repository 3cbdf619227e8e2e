/*
 * Packs boxes into a tree from the bottom up: entries are sorted into tiles, each run of up to 16
 * gets a node with their joint box, and the nodes are grouped the same way until at most 16
 * remain. A slot index sits on top, where additions and moves go to a list and removals only
 * change a state. Once the list outgrows its allowance, the tree is built anew from the present
 * boxes. Slot numbers survive a rebuild, so callers can keep them until the index is cleared or
 * reassigned.
 */
#include "multiloop/boxtree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mloop {
namespace {

constexpr uint32_t kFanout = 16;

// A sort key that orders every value, not-a-number last.
double sortable(double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; }
// Each side is halved before adding, so two huge coordinates do not overflow to infinity. A
// not-a-number key would break the ordering std::sort requires.
double centreX(const Box& b) { return sortable(0.5 * b.minX + 0.5 * b.maxX); }
double centreY(const Box& b) { return sortable(0.5 * b.minY + 0.5 * b.maxY); }

// Argument order matters: std::min and std::max keep the first value when a comparison fails, so a
// not-a-number in o leaves b unchanged.
void grow(Box& b, const Box& o) {
  b.minX = std::min(b.minX, o.minX);
  b.minY = std::min(b.minY, o.minY);
  b.maxX = std::max(b.maxX, o.maxX);
  b.maxY = std::max(b.maxY, o.maxY);
}

// Orders the entries in place: slices of about sqrt(n / fanout) groups by
// centre x, each slice by centre y. Ties go by the other centre, so that
// boxes on one line (the edges of a row of loops) tile along it. The centres
// are worked out once, beside the entry numbers they sort.
template <class T, class BoxOf>
void sortTileRecursive(std::vector<T>& entries, BoxOf boxOf) {
  struct Keyed {
    double x, y;
    uint32_t at;
  };
  const size_t n = entries.size();
  std::vector<Keyed> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = {centreX(boxOf(entries[i])), centreY(boxOf(entries[i])), uint32_t(i)};
  std::sort(keys.begin(), keys.end(),
            [](const Keyed& a, const Keyed& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // For 1000 entries: 63 groups, 8 slices of 128 entries, the last holding 104. A slice is a
  // multiple of the fanout, so no node straddles two slices.
  const size_t groups = (n + kFanout - 1) / kFanout;
  const size_t slices = std::max<size_t>(1, size_t(std::ceil(std::sqrt(double(groups)))));
  const size_t perSlice = slices * kFanout;
  for (size_t start = 0; start < n; start += perSlice) {
    const auto end = keys.begin() + std::ptrdiff_t(std::min(n, start + perSlice));
    std::sort(keys.begin() + std::ptrdiff_t(start), end,
              [](const Keyed& a, const Keyed& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  }
  std::vector<T> sorted;
  sorted.reserve(n);
  for (const Keyed& k : keys) sorted.push_back(entries[k.at]);
  entries.swap(sorted);
}

}  // namespace

BoxTree::BoxTree(const std::vector<Box>& boxes) {
  // No levels are made, and queries return at once.
  if (boxes.empty()) return;
  items_.resize(boxes.size());
  for (uint32_t i = 0; i < items_.size(); ++i) items_[i] = i;
  sortTileRecursive(items_, [&](uint32_t i) -> const Box& { return boxes[i]; });
  boxes_.reserve(boxes.size());
  // Copied in leaf order, so that items_[k] is always the number of boxes_[k].
  for (uint32_t i : items_) boxes_.push_back(boxes[i]);

  std::vector<Node> level;
  for (uint32_t first = 0; first < boxes_.size(); first += kFanout) {
    const uint32_t count = std::min<uint32_t>(kFanout, uint32_t(boxes_.size()) - first);
    Box b = boxes_[first];
    for (uint32_t i = 1; i < count; ++i) grow(b, boxes_[first + i]);
    level.push_back({b, first, count});
  }
  levels_.push_back(std::move(level));
  while (levels_.back().size() > kFanout) {
    std::vector<Node>& below = levels_.back();
    // Sorting must come before the parents are built, since they refer to these nodes by position.
    // The nodes' own ranges point one level down and stay valid. 1000 boxes give 63 leaf nodes,
    // then 4 nodes, which ends the loop.
    sortTileRecursive(below, [](const Node& n) -> const Box& { return n.box; });
    std::vector<Node> above;
    for (uint32_t first = 0; first < below.size(); first += kFanout) {
      const uint32_t count = std::min<uint32_t>(kFanout, uint32_t(below.size()) - first);
      Box b = below[first].box;
      for (uint32_t i = 1; i < count; ++i) grow(b, below[first + i].box);
      above.push_back({b, first, count});
    }
    levels_.push_back(std::move(above));
  }
}

void BoxIndex::assign(const std::vector<Box>& boxes) {
  clear();
  boxes_ = boxes;
  // The rebuild below moves the boxes that are not finite to the list.
  state_.assign(boxes.size(), kInTree);
  live_ = boxes.size();
  rebuild();
}

uint32_t BoxIndex::add(const Box& b) {
  const uint32_t slot = uint32_t(boxes_.size());
  boxes_.push_back(b);
  state_.push_back(kRecent);
  recent_.push_back(slot);
  ++live_;
  // The allowance includes others_, because those boxes return to the list at each rebuild and
  // would otherwise trigger one on every add. With 6400 tree boxes and 3 others it is 167, so the
  // 168th entry rebuilds.
  if (recent_.size() > others_ + 64 + treeSlots_.size() / 64) rebuild();
  return slot;
}

void BoxIndex::move(uint32_t slot, const Box& b) {
  if (slot >= boxes_.size() || state_[slot] == kGone) return;
  boxes_[slot] = b;
  // Already listed: queries read boxes_ directly, and a second entry would visit the slot twice.
  if (state_[slot] == kRecent) return;
  state_[slot] = kRecent;
  recent_.push_back(slot);
  if (recent_.size() > others_ + 64 + treeSlots_.size() / 64) rebuild();
}

void BoxIndex::remove(uint32_t slot) {
  if (slot >= boxes_.size() || state_[slot] == kGone) return;
  // Entries in the tree or list stay behind, and queries skip them by state until the next
  // rebuild.
  state_[slot] = kGone;
  --live_;
}

void BoxIndex::clear() {
  boxes_.clear();
  state_.clear();
  recent_.clear();
  treeSlots_.clear();
  tree_.reset();
  live_ = 0;
  others_ = 0;
}

// Boxes that are not finite stay in the list, which every query reads whole.
void BoxIndex::rebuild() {
  std::vector<Box> boxes;
  treeSlots_.clear();
  std::vector<uint32_t> others;
  for (uint32_t s = 0; s < boxes_.size(); ++s) {
    if (state_[s] == kGone) continue;
    if (boxes_[s].finite()) {
      state_[s] = kInTree;
      // Pushed in step with boxes, so box k of the new tree belongs to slot treeSlots_[k].
      treeSlots_.push_back(s);
      boxes.push_back(boxes_[s]);
    } else {
      state_[s] = kRecent;
      others.push_back(s);
    }
  }
  // Must be read before the move on the next line empties the vector.
  others_ = others.size();
  recent_ = std::move(others);
  tree_ = boxes.empty() ? nullptr : std::make_unique<BoxTree>(boxes);
}

}  // namespace mloop
