// Sections, wire clean-up and the entity check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kernel/api.h"
#include "standin/kernel/model/kernel_fixture.h"

namespace {

class Checks : public KernelTest {};

TEST_F(Checks, ABadBodyListsItsFaultyEntitiesAndWritesThemToTheFile) {
  BODY* b = cuboid(1, 1, 1);
  ENTITY_LIST problems;
  ASSERT_TRUE(api_check_entity(b, problems).ok());
  EXPECT_EQ(problems.count(), 0);

  VERTEX* v = b->lump()->shell()->first_face()->loop()->start()->start();
  // Moves one corner by about 0.37, far beyond tolerance, so it no longer fits the edges and faces
  // that meet there.
  v->geometry()->set_coords(v->geometry()->coords() + vector(0.3, 0.2, 0.1));
  std::FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  ASSERT_TRUE(api_check_entity(b, problems, file).ok());
  EXPECT_GT(problems.count(), 0);
  std::rewind(file);
  char line[256] = {};
  int lines = 0;
  while (std::fgets(line, sizeof line, file)) {
    ++lines;
    EXPECT_NE(std::string(line).find("is not valid"), std::string::npos) << line;
  }
  std::fclose(file);
  // One line is written per problem. The counts can be compared because the first check left the
  // list empty.
  EXPECT_EQ(lines, problems.count());
  for (int i = 0; i < problems.count(); ++i) EXPECT_EQ(static_cast<TOPOLOGY*>(problems[i])->owning_body(), b);

  EXPECT_FALSE(api_check_entity(nullptr, problems).ok());
  api_del_entity(b);
}

TEST_F(Checks, SlicesThatMissDifferBetweenTheTwoForms) {
  BODY* a = cuboid(1, 1, 1);
  BODY* far = moved(cuboid(1, 1, 1), 5, 0, 0);
  // Starting from a non-null pointer shows that the call itself sets graph to null. The same is
  // done again before do_slice.
  BODY* graph = a;
  outcome r = api_slice(far, a, unit_vector(0, 0, 1), graph);
  EXPECT_EQ(r.error_number(), get_kernel_api_errmod().message_code(0));
  EXPECT_EQ(graph, nullptr);
  graph = a;
  EXPECT_TRUE(QVR_SLICE().do_slice(far, a, graph).ok());
  EXPECT_EQ(graph, nullptr);
  // A zero normal is refused before the bodies are looked at.
  EXPECT_FALSE(api_slice(far, a, unit_vector(0, 0, 0), graph).ok());

  // Overlapping boxes meet along closed curves, joined into wires.
  BODY* near = moved(cuboid(1, 1, 1), 0.5, 0.5, 0.5);
  ASSERT_TRUE(QVR_SLICE().do_slice(near, a, graph).ok());
  ASSERT_TRUE(graph);
  // The section is a wire body: it has edges but no lump, which is also what api_clean_wire asks
  // for. The cuboid has a lump and is refused below.
  EXPECT_FALSE(graph->lump());
  EXPECT_GT(standin::kernel::test::count_entities(graph).edges, 0);
  EXPECT_TRUE(api_clean_wire(graph).ok());
  EXPECT_FALSE(api_clean_wire(a).ok());  // not a wire body
  for (BODY* b : {a, far, near, graph}) api_del_entity(b);
}

}  // namespace
