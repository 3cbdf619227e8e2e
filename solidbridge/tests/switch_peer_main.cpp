// The second process of the tests of process-wide switches, each a test of
// its own here, picked with --gtest_filter: the modeler reads OVPERFLOG
// once, when it loads, and the QVX switch, once on, stays on. The results
// go to stdout, a line each: "event <name> start|end" for each
// performance-log event of a shaded box drawing, "facets <qvx> <dispSilh>
// <faceting runs>" for standard-display updates.
#include <algorithm>
#include <cstdio>

#include "display_fixture.h"
#include "host/gidraw.h"
#include "solidbridge/bodydraw.h"
#include "solidbridge/bodygra.h"
#include "solidbridge/bodygra_update.h"
#include "solidbridge/bodysubentids.h"
#include "standin/host/rx/testing_perflog.h"

namespace {

class SwitchPeer : public DisplayTest {};

TEST_F(SwitchPeer, DrawsABoxShaded) {
  recorder_.setRegenType(kOvGiRenderCommand);
  BodyGraphRep graph;
  BodySubentIds ids;
  standin::host::test::clearPerfLogEvents();
  EXPECT_EQ(modelerWorldDrawBody(box(), recorder_.worldDraw(), OvCmEntityColor(1, 2, 3), OvDbObjectId(), graph, ids,
                                 false, 0, false, 0, &db_),
            Vorn::eOK);
  for (const std::string& e : standin::host::test::perfLogEvents()) std::printf("event %s\n", e.c_str());
}

TEST_F(SwitchPeer, UpdatesStandardDisplaysBeforeAndAfterTheQvxSwitch) {
  BODY* b = sphere();
  recorder_.setRegenType(kOvGiStandardDisplay);
  for (const bool qvx : {false, true})
    for (const bool silhouettes : {false, true}) {
      if (qvx) modelerEnableQVXOptimizations();
      ASSERT_EQ(db_.setDispSilh(silhouettes), Vorn::eOK);
      BodyGraphRep g;
      standin::kernel::test::record_calls(true);
      updateWorldGraphics(g, b, recorder_.worldDraw(), false, OvCmEntityColor(1, 2, 3), 0, &db_);
      const auto calls = standin::kernel::test::recorded_calls();
      std::printf("facets %d %d %d\n", qvx, silhouettes,
                  static_cast<int>(std::count(calls.begin(), calls.end(), "api_facet_entity")));
    }
}

}  // namespace
