// The host graph: insertion order, ordered edges, deletion, and the cycle
// search with its marks and the breaking of a cycle edge.
#include "host/dbgraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A graph of count nodes whose data are 0, 1, ...
struct Numbered {
  explicit Numbered(int count) {
    for (int i = 0; i < count; ++i) {
      nodes.push_back(new OvDbGraphNode(reinterpret_cast<void*>(static_cast<intptr_t>(i))));
      EXPECT_EQ(graph.addNode(nodes.back()), Vorn::eOK);
    }
  }
  void edge(int from, int to) { ASSERT_EQ(graph.addEdge(nodes[from], nodes[to]), Vorn::eOK); }
  OvDbGraph graph;
  std::vector<OvDbGraphNode*> nodes;
};

int number(const OvDbGraphNode* node) { return static_cast<int>(reinterpret_cast<intptr_t>(node->data())); }

std::vector<int> outOf(const OvDbGraphNode* node) {
  std::vector<int> result;
  for (int i = 0; i < node->numOut(); ++i) result.push_back(number(node->out(i)));
  return result;
}

std::vector<int> cycleInOf(const OvDbGraphNode* node) {
  std::vector<int> result;
  for (int i = 0; i < node->numCycleIn(); ++i) result.push_back(number(node->cycleIn(i)));
  return result;
}

TEST(HostDbGraph, NodesKeepInsertionOrderAndEdgesTheirOrder) {
  Numbered g(4);
  g.edge(0, 3);
  g.edge(0, 1);
  g.edge(0, 2);
  g.edge(2, 1);
  EXPECT_EQ(g.graph.numNodes(), 4);
  EXPECT_EQ(g.graph.rootNode(), g.nodes[0]);
  EXPECT_EQ(outOf(g.nodes[0]), (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(g.nodes[1]->numIn(), 2);
  EXPECT_EQ(g.nodes[1]->in(0), g.nodes[0]);
  EXPECT_EQ(g.nodes[1]->in(1), g.nodes[2]);
  EXPECT_EQ(g.nodes[1]->in(2), nullptr);
  EXPECT_EQ(g.graph.node(4), nullptr);
  EXPECT_EQ(g.nodes[2]->owner(), &g.graph);
  // An edge is there once; edges only join nodes of one graph.
  EXPECT_EQ(g.graph.addEdge(g.nodes[0], g.nodes[1]), Vorn::eDuplicateKey);
  OvDbGraphNode loose;
  EXPECT_EQ(g.graph.addEdge(g.nodes[0], &loose), Vorn::eInvalidInput);
  EXPECT_EQ(g.graph.addEdge(nullptr, g.nodes[1]), Vorn::eNullObjectPointer);
  EXPECT_EQ(g.graph.addNode(g.nodes[1]), Vorn::eAlreadyInDB);
  EXPECT_EQ(g.graph.removeEdge(g.nodes[1], g.nodes[0]), Vorn::eKeyNotFound);
  EXPECT_EQ(g.graph.removeEdge(g.nodes[0], g.nodes[1]), Vorn::eOK);
  EXPECT_EQ(outOf(g.nodes[0]), (std::vector<int>{3, 2}));
}

TEST(HostDbGraph, DeletingANodeDropsItsEdgesAndKeepsTheOrderOfTheRest) {
  Numbered g(4);
  g.edge(0, 1);
  g.edge(1, 2);
  g.edge(0, 2);
  g.edge(2, 3);
  ASSERT_EQ(g.graph.delNode(g.nodes[2]), Vorn::eOK);
  ASSERT_EQ(g.graph.numNodes(), 3);
  EXPECT_EQ(number(g.graph.node(2)), 3);
  EXPECT_EQ(g.graph.indexOf(g.nodes[3]), 2);
  EXPECT_EQ(outOf(g.nodes[0]), (std::vector<int>{1}));
  EXPECT_EQ(g.nodes[1]->numOut(), 0);
  EXPECT_EQ(g.nodes[3]->numIn(), 0);
  OvDbGraph other;
  EXPECT_EQ(other.delNode(g.nodes[1]), Vorn::eInvalidInput);
  g.graph.reset();
  EXPECT_TRUE(g.graph.isEmpty());
}

TEST(HostDbGraph, TheCycleSearchMarksTheEdgesOnCyclesOnly) {
  // 0 -> 1 -> 2 -> 1 (a cycle of 1 and 2), 2 -> 3, 3 -> 3 (a self edge), 0 -> 4.
  Numbered g(5);
  g.edge(0, 1);
  g.edge(1, 2);
  g.edge(2, 1);
  g.edge(2, 3);
  g.edge(3, 3);
  g.edge(0, 4);
  EXPECT_TRUE(g.graph.findCycles());
  EXPECT_FALSE(g.nodes[0]->isCycleNode());
  EXPECT_TRUE(g.nodes[1]->isCycleNode());
  EXPECT_TRUE(g.nodes[2]->isCycleNode());
  EXPECT_TRUE(g.nodes[3]->isCycleNode());
  EXPECT_FALSE(g.nodes[4]->isCycleNode());
  EXPECT_EQ(cycleInOf(g.nodes[1]), (std::vector<int>{2}));  // not the edge from 0
  EXPECT_EQ(cycleInOf(g.nodes[3]), (std::vector<int>{3}));  // not the edge from 2
  EXPECT_EQ(g.nodes[1]->nextCycleNode(), g.nodes[2]);

  // Breaking the edge 2 -> 1 leaves only the self edge.
  ASSERT_EQ(g.graph.breakCycleEdge(g.nodes[2], g.nodes[1]), Vorn::eOK);
  EXPECT_FALSE(g.nodes[1]->isCycleNode());
  EXPECT_EQ(g.nodes[1]->numCycleIn(), 0);
  EXPECT_TRUE(g.nodes[3]->isCycleNode());
  EXPECT_EQ(g.graph.breakCycleEdge(g.nodes[2], g.nodes[1]), Vorn::eKeyNotFound);
  ASSERT_EQ(g.graph.removeEdge(g.nodes[3], g.nodes[3]), Vorn::eOK);
  EXPECT_FALSE(g.graph.findCycles());
  EXPECT_FALSE(g.nodes[3]->isCycleNode());
}

TEST(HostDbGraph, ASearchFromAStartSeesOnlyWhatItReaches) {
  Numbered g(4);
  g.edge(0, 1);
  g.edge(2, 3);
  g.edge(3, 2);
  EXPECT_FALSE(g.graph.findCycles(g.nodes[0]));
  EXPECT_FALSE(g.nodes[2]->isCycleNode());
  EXPECT_TRUE(g.graph.findCycles(g.nodes[2]));
  EXPECT_EQ(cycleInOf(g.nodes[2]), (std::vector<int>{3}));
}

TEST(HostDbGraph, ALongChainAndALongCycleAreSearchedWithoutRecursion) {
  constexpr int kCount = 200000;
  Numbered g(kCount);
  for (int i = 0; i + 1 < kCount; ++i) g.edge(i, i + 1);
  EXPECT_FALSE(g.graph.findCycles());
  g.edge(kCount - 1, 0);
  EXPECT_TRUE(g.graph.findCycles());
  EXPECT_TRUE(g.nodes[kCount / 2]->isCycleNode());
  EXPECT_EQ(cycleInOf(g.nodes[0]), (std::vector<int>{kCount - 1}));
}

TEST(HostDbGraph, MarkTreeMarksWhatANodeLeadsToOnce) {
  Numbered g(4);
  g.edge(0, 1);
  g.edge(1, 2);
  g.edge(2, 1);
  std::vector<OvDbGraphNode*> marked;
  g.nodes[0]->markTree(OvDbGraphNode::kVisited, &marked);
  EXPECT_EQ(marked, (std::vector<OvDbGraphNode*>{g.nodes[0], g.nodes[1], g.nodes[2]}));
  EXPECT_FALSE(g.nodes[3]->isMarkedAs(OvDbGraphNode::kVisited));
  g.graph.clearAll(OvDbGraphNode::kVisited);
  EXPECT_FALSE(g.nodes[1]->isMarkedAs(OvDbGraphNode::kVisited));
}

}  // namespace
