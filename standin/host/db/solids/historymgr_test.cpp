// The history manager's records and a stream's table of states by id.
#include "host/historymgr.h"

#include <gtest/gtest.h>

namespace {

// Checks that a stream finds its states by id with and without the hash index, and that the
// manager links the record of a deleted body to its survivor's. The states and the stream are
// adopted by the manager, so the raw pointers stay valid for the whole test.
TEST(HistoryStream, FindsEveryStateByIdBeforeAndAfterTheHashIndex) {
  VORN_HISTORY_MANAGER manager;
  auto* stream = static_cast<VORN_HISTORY_STREAM*>(manager.adopt(std::make_unique<VORN_HISTORY_STREAM>()));
  std::vector<BODY_STATE*> states;
  for (int i = 0; i < 100; ++i) {
    auto* s = static_cast<BODY_STATE*>(manager.adopt(std::make_unique<BODY_STATE>()));
    // id() reads this value. The ids run from -500 to 3163 in steps of 37, so none repeats.
    s->values[1] = i * 37 - 500;  // negative ids too
    stream->add_state(s);
    states.push_back(s);
    // i counts from 0, so this is the 20th state, the last one without an index.
    if (i == 19) {
      EXPECT_EQ(stream->hash_size(), 0) << "no index up to 20 ids";
    }
    if (i == 20) {
      EXPECT_GT(stream->hash_size(), 21);
    }
    if (i >= 20) {
      EXPECT_EQ(stream->hash_size() % 2, 1);
      EXPECT_LE(stream->state_count(), 0.9 * stream->hash_size() + 1);
    }
  }
  EXPECT_EQ(stream->state_count(), 100);
  for (BODY_STATE* s : states) EXPECT_EQ(stream->find_state(s->id()), s);
  // No state has id 1, since 501 is not a multiple of 37.
  EXPECT_EQ(stream->find_state(1), nullptr);
  // A state under an id already present takes its place.
  auto* again = static_cast<BODY_STATE*>(manager.adopt(std::make_unique<BODY_STATE>()));
  again->values[1] = states[5]->id();
  stream->add_state(again);
  EXPECT_EQ(stream->state_count(), 100);
  EXPECT_EQ(stream->find_state(again->id()), again);
}

TEST(HistoryManager, JoinListsTheDeletedBodysRecordUnderTheSurvivor) {
  VORN_HISTORY_MANAGER manager;
  // Two plain ints lend their addresses as entities; the manager compares these pointers without
  // reading through them.
  int survivor = 0, deleted = 0;
  auto* s = reinterpret_cast<ENTITY*>(&survivor);
  auto* d = reinterpret_cast<ENTITY*>(&deleted);
  manager.join(s, d);
  EXPECT_EQ(manager.record_of(s), nullptr) << "nothing to join without a record";
  body_history_record* gone = manager.add_record(d);
  manager.join(s, d);
  // The second join must not list the record again.
  manager.join(s, d);
  body_history_record* kept = manager.record_of(s);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->joined.size(), 1u);
  EXPECT_EQ(kept->joined[0], gone);
  EXPECT_EQ(gone->joined_to, kept);
  EXPECT_EQ(manager.add_record(d), gone);
}

}  // namespace
