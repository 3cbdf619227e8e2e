// OvDbGraph, OvDbGraphNode: the host's directed graph of nodes that carry an
// opaque data pointer. The graph owns its nodes (allocated with new) and
// keeps them in insertion order; node 0 is the root. Each node keeps its
// outgoing and incoming edges in the order they were added. A cycle search
// marks the edges that lie on cycles (both ends in one strongly connected
// part of the graph); the marks stay until the next search or reset.
#pragma once

#include <cstdint>
#include <vector>

#include "host/errorstatus.h"

class OvDbGraph;

class OvDbGraphNode {
 public:
  // Marks of a node (isMarkedAs, markAs, clear; markTree).
  enum Flags : uint8_t { kNone = 0x00, kVisited = 0x01, kOutsideFlag = 0x02, kInFlag = 0x04, kCycle = 0x08,
                         kListAll = 0x0E, kFirstLevel = 0x10, kUnresTree = 0x20, kAll = 0x2F };

  explicit OvDbGraphNode(void* data = nullptr) : mData(data) {}
  virtual ~OvDbGraphNode();
  OvDbGraphNode(const OvDbGraphNode&) = delete;
  OvDbGraphNode& operator=(const OvDbGraphNode&) = delete;

  void* data() const { return mData; }
  void setData(void* data) { mData = data; }
  // The graph the node was added to; null before.
  OvDbGraph* owner() const { return mOwner; }

  int numOut() const { return static_cast<int>(mOut.size()); }
  int numIn() const { return static_cast<int>(mIn.size()); }
  // Null for an index out of range.
  OvDbGraphNode* out(int index) const;
  OvDbGraphNode* in(int index) const;

  // An edge from this node to another (both in the same graph): eOK,
  // eNullObjectPointer, eInvalidInput for a node of another graph or one in
  // none, eDuplicateKey when the edge exists (it is not added twice).
  Vorn::ErrorStatus addRefTo(OvDbGraphNode* to);
  // Removes the edge to that node: eOK, eNullObjectPointer, eKeyNotFound.
  Vorn::ErrorStatus removeRefTo(OvDbGraphNode* to);
  // Removes every edge into and out of the node.
  void disconnectAll();

  // The cycle edges the last search left: incoming and outgoing neighbours
  // on a cycle through this node, in edge order.
  int numCycleIn() const { return static_cast<int>(mCycleIn.size()); }
  int numCycleOut() const { return static_cast<int>(mCycleOut.size()); }
  OvDbGraphNode* cycleIn(int index) const;
  OvDbGraphNode* cycleOut(int index) const;
  // The first cycle neighbour this node leads to (null when none).
  OvDbGraphNode* nextCycleNode() const { return cycleOut(0); }
  bool isCycleNode() const { return isMarkedAs(kCycle); }

  bool isMarkedAs(uint8_t flags) const { return (mFlags & flags) != 0; }
  void markAs(uint8_t flags) { mFlags |= flags; }
  void clear(uint8_t flags) { mFlags &= static_cast<uint8_t>(~flags); }
  // Marks this node and every node it leads to with flags; each node marked
  // here for the first time is appended to newlyMarked when given.
  void markTree(uint8_t flags, std::vector<OvDbGraphNode*>* newlyMarked = nullptr);
  // Space to reserve for further edges (a hint).
  void setEdgeGrowthRate(int count);

 private:
  friend class OvDbGraph;
  void* mData = nullptr;
  OvDbGraph* mOwner = nullptr;
  uint8_t mFlags = kNone;
  int mIndex = -1;
  std::vector<OvDbGraphNode*> mOut;
  std::vector<OvDbGraphNode*> mIn;
  std::vector<OvDbGraphNode*> mCycleOut;
  std::vector<OvDbGraphNode*> mCycleIn;
};

class OvDbGraph {
 public:
  // A graph with that root (taken over; null for an empty graph).
  explicit OvDbGraph(OvDbGraphNode* root = nullptr);
  virtual ~OvDbGraph();
  OvDbGraph(const OvDbGraph&) = delete;
  OvDbGraph& operator=(const OvDbGraph&) = delete;

  int numNodes() const { return static_cast<int>(mNodes.size()); }
  bool isEmpty() const { return mNodes.empty(); }
  // Null for an index out of range; node 0 is the root.
  OvDbGraphNode* node(int index) const;
  OvDbGraphNode* rootNode() const { return node(0); }
  // The node's place in insertion order; -1 for a node not in this graph.
  int indexOf(const OvDbGraphNode* node) const;

  // Takes the node over and appends it: eOK, eNullObjectPointer,
  // eAlreadyInDB for a node of a graph already.
  Vorn::ErrorStatus addNode(OvDbGraphNode* node);
  // An edge between two nodes of this graph (see OvDbGraphNode::addRefTo).
  Vorn::ErrorStatus addEdge(OvDbGraphNode* from, OvDbGraphNode* to);
  // Removes the edge from -> to (see OvDbGraphNode::removeRefTo).
  Vorn::ErrorStatus removeEdge(OvDbGraphNode* from, OvDbGraphNode* to);
  // Disconnects the node, takes it out of the graph and deletes it: eOK,
  // eNullObjectPointer, eInvalidInput for a node of another graph.
  Vorn::ErrorStatus delNode(OvDbGraphNode* node);
  // Deletes every node.
  void reset();
  // Clears those marks on every node.
  void clearAll(uint8_t flags);

  // Searches for cycles among the nodes reachable from start (from every
  // node when start is null), marking the cycle nodes (kCycle) and their
  // cycle edges; marks of an earlier search are cleared first. True when a
  // cycle was found.
  bool findCycles(OvDbGraphNode* start = nullptr);
  // Removes the edge from -> to and searches for cycles again from the last
  // search's start: eOK, eNullObjectPointer, eKeyNotFound when there is no
  // such edge, eInvalidInput for nodes of another graph.
  Vorn::ErrorStatus breakCycleEdge(OvDbGraphNode* from, OvDbGraphNode* to);
  // Space to reserve for further nodes (a hint).
  void setNodeGrowthRate(int count);

 private:
  std::vector<OvDbGraphNode*> mNodes;
  OvDbGraphNode* mLastStart = nullptr;
};
