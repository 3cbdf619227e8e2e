// Cross sections of lofts: a wire's edges in chain order with their
// coedges, the lofting interface's records and the loft classes' sections.
#include "solidbridge/tests/loft_fixture.h"

namespace {
using standin::kernel::test::refuse_next_allocation;

class LoftSections : public LoftTest {};

position startOf(void* edge) { return static_cast<EDGE*>(edge)->start()->geometry()->coords(); }
position endOf(void* edge) { return static_cast<EDGE*>(edge)->end()->geometry()->coords(); }

TEST_F(LoftSections, AWireJoinedFromPiecesComesBackInChainOrderWithEachEdgesCoedge) {
  // The edges from (1, 0, 0) on first, the one before them joined on later.
  const position p[] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 1)};
  BODY* wire = polyline({p[1], p[2], p[3]});
  BODY* first = sbtest::polyline({p[0], p[1]});
  ASSERT_TRUE(api_unite_wires(first, wire).ok());
  OvArray<void*> edges, coedges;
  edges.append(nullptr);  // emptied first
  ASSERT_EQ(getProfileEdges(wire, edges, coedges), Vorn::eOK);
  ASSERT_EQ(edges.length(), 3);
  ASSERT_EQ(coedges.length(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(coedges[i], static_cast<EDGE*>(edges[i])->coedge());
    // Each edge runs on from where the one before it ended.
    const position from = startOf(edges[i]), to = endOf(edges[i]);
    const bool forward = (from - p[i]).len() < 1e-9 && (to - p[i + 1]).len() < 1e-9;
    const bool backward = (to - p[i]).len() < 1e-9 && (from - p[i + 1]).len() < 1e-9;
    EXPECT_TRUE(forward || backward) << i;
  }
}

TEST_F(LoftSections, AnythingButAWireWithEdgesGivesAFailureAndTouchesNothing) {
  OvArray<void*> edges, coedges;
  edges.append(this);
  coedges.append(this);
  EXPECT_NE(getProfileEdges(nullptr, edges, coedges), Vorn::eOK);
  EXPECT_NE(getProfileEdges(box(), edges, coedges), Vorn::eOK);
  EXPECT_EQ(edges.length(), 1);
  EXPECT_EQ(coedges.length(), 1);
  Loft_Connected_Coedge_List record;
  EXPECT_NE(makeCoedgeList(nullptr, record), Vorn::eOK);
  EXPECT_EQ(record.coedge_list, nullptr);
  EXPECT_EQ(record.n_list, 0);
}

TEST_F(LoftSections, CoedgeRecordsOfTwoWiresMarkTheFirstAndTheRest) {
  BODY* a = square(2, 0);
  BODY* b = polyline({position(0, 0, 1), position(1, 0, 1)});
  Loft_Connected_Coedge_List* lists = nullptr;
  ASSERT_EQ(makeCoedgeLists(wires({a, b}), lists), Vorn::eOK);
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists[0].follows_previous, 0);
  EXPECT_EQ(lists[1].follows_previous, 1);
  EXPECT_EQ(lists[0].cross_tangents, 0);
  EXPECT_EQ(lists[1].cross_tangents, 0);
  // The records' other members stay as the kernel's constructor left them.
  EXPECT_EQ(lists[1].law_count, 0);
  EXPECT_EQ(lists[1].normal.len(), 0);
  OvArray<void*> edges, coedges;
  ASSERT_EQ(getProfileEdges(a, edges, coedges), Vorn::eOK);
  ASSERT_EQ(lists[0].n_list, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lists[0].coedge_list[i], coedges[i]);
  EXPECT_EQ(lists[1].n_list, 1);
  freeCoedgeLists(lists, 2);
  EXPECT_TRUE(sbtest::record().printed.empty());
}

TEST_F(LoftSections, CoedgeRecordsFailOnAWireWithoutEdgesOrWithoutMemory) {
  Loft_Connected_Coedge_List* lists = nullptr;
  // No wire at all.
  EXPECT_EQ(makeCoedgeLists(OvArray<void*>(), lists), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(lists, nullptr);
  // A box among the wires: the message once, the records still the caller's.
  EXPECT_NE(makeCoedgeLists(wires({square(1, 0), box()}), lists), Vorn::eOK);
  ASSERT_NE(lists, nullptr);
  EXPECT_EQ(lists[0].n_list, 4);
  EXPECT_EQ(lists[1].coedge_list, nullptr);
  freeCoedgeLists(lists, 2);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(sbtest::record().printed[0].text, u"\nFailed to initialize coedge list.\n\n");
  // The records cannot be allocated: nothing handed out or filled.
  lists = nullptr;
  const OvArray<void*> one = wires({square(1, 0)});
  refuse_next_allocation();
  EXPECT_EQ(makeCoedgeLists(one, lists), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(lists, nullptr);
  refuse_next_allocation(false);
}

TEST_F(LoftSections, LoftSectionsHoldEachProfilesCoedges) {
  QVR_LOFT_COMMON::SECTION* sections = nullptr;
  // An empty profile array gives an empty section array.
  ASSERT_EQ(makeLoftSections(list({}), sections), Vorn::eOK);
  EXPECT_NE(sections, nullptr);
  deleteLoftSections(sections);

  BODY* sq = square(1, 0);
  BODY* flat = sheet(0);
  EDGE* edge = edgeAtX(flat, 1);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(makeLoftSections(list({profile(sq), nullptr, profile(edge), pointProfile(position(0, 0, 3))}), sections),
            Vorn::eOK);
  EXPECT_EQ(sections[0].coedge_count(), 4);
  EXPECT_EQ(sections[1].coedge_count(), 0);  // a null profile: empty, no message
  ASSERT_EQ(sections[2].coedge_count(), 1);
  EXPECT_EQ(sections[2].coedge(0), edge->coedge());
  // A point: one coedge of an edge without a curve on one vertex.
  ASSERT_EQ(sections[3].coedge_count(), 1);
  EDGE* pointEdge = sections[3].coedge(0)->edge();
  EXPECT_EQ(pointEdge->geometry(), nullptr);
  EXPECT_EQ(pointEdge->start(), pointEdge->end());
  EXPECT_NEAR(pointEdge->start()->geometry()->coords().z(), 3, 1e-12);
  deleteLoftSections(sections);
  EXPECT_TRUE(sbtest::record().printed.empty());

  // A profile of nothing prints the message and fails.
  ASSERT_EQ(makeLoftSections(list({profile(sq), profile(nullptr)}), sections), Vorn::eGeneralModelingFailure);
  deleteLoftSections(sections);
  EXPECT_EQ(sbtest::printedText(), u"\nFailed to initialize coedge list.\n\n");
}
}  // namespace
