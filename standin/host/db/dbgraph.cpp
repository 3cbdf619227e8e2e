// The host's graph: nodes in insertion order, ordered edges, and the cycle
// search (strongly connected parts, found iteratively so that deep graphs do
// not exhaust the stack).
#include "host/dbgraph.h"

#include <algorithm>

namespace {

OvDbGraphNode* at(const std::vector<OvDbGraphNode*>& nodes, int index) {
  return index >= 0 && index < static_cast<int>(nodes.size()) ? nodes[index] : nullptr;
}

}  // namespace

OvDbGraphNode::~OvDbGraphNode() = default;

OvDbGraphNode* OvDbGraphNode::out(int index) const { return at(mOut, index); }
OvDbGraphNode* OvDbGraphNode::in(int index) const { return at(mIn, index); }
OvDbGraphNode* OvDbGraphNode::cycleIn(int index) const { return at(mCycleIn, index); }
OvDbGraphNode* OvDbGraphNode::cycleOut(int index) const { return at(mCycleOut, index); }

Vorn::ErrorStatus OvDbGraphNode::addRefTo(OvDbGraphNode* to) {
  if (to == nullptr) return Vorn::eNullObjectPointer;
  if (mOwner == nullptr || to->mOwner != mOwner) return Vorn::eInvalidInput;
  if (std::find(mOut.begin(), mOut.end(), to) != mOut.end()) return Vorn::eDuplicateKey;
  mOut.push_back(to);
  to->mIn.push_back(this);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbGraphNode::removeRefTo(OvDbGraphNode* to) {
  if (to == nullptr) return Vorn::eNullObjectPointer;
  if (!erase(mOut, to)) return Vorn::eKeyNotFound;
  erase(to->mIn, this);
  // A removed edge is no cycle edge any more.
  if (erase(mCycleOut, to)) erase(to->mCycleIn, this);
  return Vorn::eOK;
}

void OvDbGraphNode::disconnectAll() {
  while (!mOut.empty()) removeRefTo(mOut.back());
  while (!mIn.empty()) mIn.back()->removeRefTo(this);
  for (OvDbGraphNode* next : mCycleOut) erase(next->mCycleIn, this);
  for (OvDbGraphNode* previous : mCycleIn) erase(previous->mCycleOut, this);
  mCycleOut.clear();
  mCycleIn.clear();
}

void OvDbGraphNode::markTree(uint8_t flags, std::vector<OvDbGraphNode*>* newlyMarked) {
  std::vector<OvDbGraphNode*> pending{this};
  while (!pending.empty()) {
    OvDbGraphNode* node = pending.back();
    pending.pop_back();
    if ((node->mFlags & flags) == flags) continue;
    node->mFlags |= flags;
    if (newlyMarked != nullptr) newlyMarked->push_back(node);
    for (auto it = node->mOut.rbegin(); it != node->mOut.rend(); ++it) pending.push_back(*it);
  }
}

void OvDbGraphNode::setEdgeGrowthRate(int count) {
  if (count > 0) {
    mOut.reserve(mOut.size() + static_cast<size_t>(count));
    mIn.reserve(mIn.size() + static_cast<size_t>(count));
  }
}

OvDbGraph::OvDbGraph(OvDbGraphNode* root) {
  if (root != nullptr) addNode(root);
}

OvDbGraph::~OvDbGraph() { reset(); }

OvDbGraphNode* OvDbGraph::node(int index) const { return at(mNodes, index); }

int OvDbGraph::indexOf(const OvDbGraphNode* node) const {
  if (node == nullptr || node->mOwner != this) return -1;
  return node->mIndex;
}

Vorn::ErrorStatus OvDbGraph::addNode(OvDbGraphNode* node) {
  if (node == nullptr) return Vorn::eNullObjectPointer;
  if (node->mOwner != nullptr) return Vorn::eAlreadyInDB;
  node->mOwner = this;
  node->mIndex = static_cast<int>(mNodes.size());
  mNodes.push_back(node);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbGraph::addEdge(OvDbGraphNode* from, OvDbGraphNode* to) {
  if (from == nullptr || to == nullptr) return Vorn::eNullObjectPointer;
  if (from->mOwner != this) return Vorn::eInvalidInput;
  return from->addRefTo(to);
}

Vorn::ErrorStatus OvDbGraph::removeEdge(OvDbGraphNode* from, OvDbGraphNode* to) {
  if (from == nullptr || to == nullptr) return Vorn::eNullObjectPointer;
  if (from->mOwner != this || to->mOwner != this) return Vorn::eInvalidInput;
  return from->removeRefTo(to);
}

Vorn::ErrorStatus OvDbGraph::delNode(OvDbGraphNode* node) {
  if (node == nullptr) return Vorn::eNullObjectPointer;
  if (node->mOwner != this) return Vorn::eInvalidInput;
  node->disconnectAll();
  const int index = node->mIndex;
  mNodes.erase(mNodes.begin() + index);
  for (size_t i = static_cast<size_t>(index); i < mNodes.size(); ++i) mNodes[i]->mIndex = static_cast<int>(i);
  if (mLastStart == node) mLastStart = nullptr;
  delete node;
  return Vorn::eOK;
}

void OvDbGraph::reset() {
  for (OvDbGraphNode* node : mNodes) delete node;
  mNodes.clear();
  mLastStart = nullptr;
}

void OvDbGraph::clearAll(uint8_t flags) {
  for (OvDbGraphNode* node : mNodes) node->clear(flags);
}

bool OvDbGraph::findCycles(OvDbGraphNode* start) {
  if (start != nullptr && start->mOwner != this) return false;
  mLastStart = start;
  for (OvDbGraphNode* node : mNodes) {
    node->clear(OvDbGraphNode::kCycle);
    node->mCycleIn.clear();
    node->mCycleOut.clear();
  }
  // Tarjan's strongly connected parts over the nodes reachable from the
  // start (all nodes without one), with an explicit stack.
  const size_t count = mNodes.size();
  constexpr int kUnvisited = -1;
  std::vector<int> order(count, kUnvisited), low(count, 0), part(count, -1);
  std::vector<char> onStack(count, 0);
  std::vector<int> stack;
  struct Frame {
    int node;
    size_t edge;
  };
  std::vector<Frame> frames;
  int nextOrder = 0, parts = 0;
  auto visit = [&](int root) {
    frames.push_back({root, 0});
    order[root] = low[root] = nextOrder++;
    stack.push_back(root);
    onStack[root] = 1;
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const OvDbGraphNode* node = mNodes[frame.node];
      if (frame.edge < node->mOut.size()) {
        const int next = node->mOut[frame.edge++]->mIndex;
        if (order[next] == kUnvisited) {
          order[next] = low[next] = nextOrder++;
          stack.push_back(next);
          onStack[next] = 1;
          frames.push_back({next, 0});
        } else if (onStack[next]) {
          low[frame.node] = std::min(low[frame.node], order[next]);
        }
        continue;
      }
      const int done = frame.node;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[done]);
      if (low[done] == order[done]) {
        int member;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = 0;
          part[member] = parts;
        } while (member != done);
        ++parts;
      }
    }
  };
  if (start != nullptr) {
    visit(start->mIndex);
  } else {
    for (size_t i = 0; i < count; ++i) {
      if (order[i] == kUnvisited) visit(static_cast<int>(i));
    }
  }
  // An edge inside one part (a self edge included) lies on a cycle.
  bool found = false;
  for (size_t i = 0; i < count; ++i) {
    if (part[i] < 0) continue;
    OvDbGraphNode* node = mNodes[i];
    for (OvDbGraphNode* next : node->mOut) {
      if (part[next->mIndex] != part[i]) continue;
      node->mCycleOut.push_back(next);
      next->mCycleIn.push_back(node);
      node->markAs(OvDbGraphNode::kCycle);
      next->markAs(OvDbGraphNode::kCycle);
      found = true;
    }
  }
  // Incoming cycle edges in the order of the node's incoming edges.
  for (OvDbGraphNode* node : mNodes) {
    if (node->mCycleIn.size() < 2) continue;
    std::vector<OvDbGraphNode*> ordered;
    for (OvDbGraphNode* previous : node->mIn) {
      if (std::find(node->mCycleIn.begin(), node->mCycleIn.end(), previous) != node->mCycleIn.end())
        ordered.push_back(previous);
    }
    node->mCycleIn = std::move(ordered);
  }
  return found;
}

Vorn::ErrorStatus OvDbGraph::breakCycleEdge(OvDbGraphNode* from, OvDbGraphNode* to) {
  Vorn::ErrorStatus status = removeEdge(from, to);
  if (status != Vorn::eOK) return status;
  findCycles(mLastStart);
  return Vorn::eOK;
}

void OvDbGraph::setNodeGrowthRate(int count) {
  if (count > 0) mNodes.reserve(mNodes.size() + static_cast<size_t>(count));
}
