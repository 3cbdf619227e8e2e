// The adapter's attribute records "vorn" and "hma" through the kernel's save
// stream, and the history they carry.
#include "kernelshim/attvorn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/historymgr.h"
#include "kernel/api.h"
#include "kernel/savestream.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"

namespace {

// Hangs attributes on a cuboid and checks what survives a save and restore through a temporary
// file. Saving takes the history from the manager that the global history_manager points to, and
// restoring fills whichever manager is there then, so round_trip swaps the global between the two
// halves. The parameterized tests run in text and in binary, while others compare the saved text
// record itself. The remaining tests call the type tests, instance scans, roll notices and merge
// notice directly.
class ShimAttrib : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    ASSERT_TRUE(api_make_cuboid(1, 2, 3, body_).ok());
    ASSERT_TRUE(api_get_faces(body_, faces_).ok());
    // The tests use face(0) to face(2).
    ASSERT_GE(faces_.count(), 3);
    history_manager = &saved_;
  }
  void TearDown() override {
    // The global points at a member of this fixture, so it must not outlive the test.
    history_manager = nullptr;
    // Tracking is state of the class, not of an object, so it is switched off here even when a
    // test stopped halfway.
    OvMasterAcisAttrib::track_instances(false);
    ATTRIB_HMA::track_instances(false);
    if (body_) api_del_entity(body_);
    for (int i = 0; i < restored_.count(); ++i) api_del_entity(restored_[i]);
    delete_all_delta_states(get_default_stream(true), 0);
    standin::kernel::test::reset();
  }
  // Saves the body and restores it with the restored manager in place.
  BODY* round_trip(bool text) {
    FILE* f = std::tmpfile();
    ENTITY_LIST list;
    list.add(body_);
    EXPECT_TRUE(api_save_entity_list(f, text, list).ok());
    std::rewind(f);
    // The swap has to wait until the save has read saved_. The restore then starts with an empty
    // manager, so its object count covers restored objects alone.
    history_manager = &restored_manager_;
    outcome r = api_restore_entity_list(f, text, restored_);
    std::fclose(f);
    EXPECT_TRUE(r.ok()) << find_err_mess(r.error_number());
    // Gives null unless exactly one entity came back, so callers assert on the result before using
    // it.
    return restored_.count() == 1 ? static_cast<BODY*>(restored_[0]) : nullptr;
  }
  // The text record of the first "hma" attribute.
  std::string saved_hma_text() {
    FILE* f = std::tmpfile();
    ENTITY_LIST list;
    list.add(body_);
    EXPECT_TRUE(api_save_entity_list(f, true, list).ok());
    std::string all;
    std::rewind(f);
    // The character is kept as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(f)) != EOF;) all += static_cast<char>(c);
    std::fclose(f);
    size_t at = all.find("hma-vorn-attrib");
    if (at == std::string::npos) return "";
    // The newline is left out, so callers can compare the record as a whole.
    return all.substr(at, all.find('\n', at) - at);
  }
  // Hangs a copy of an unowned "hma" attribute on the body.
  void copy_onto_body() {
    // The copy, not the original, goes on the body, because being a copy is what gives an
    // attribute its no-history flag.
    auto* original = new ATTRIB_HMA;
    original->make_copy()->move(body_);
    original->lose();
  }
  FACE* face(int i) const { return static_cast<FACE*>(faces_[i]); }

  BODY* body_ = nullptr;
  ENTITY_LIST faces_;
  ENTITY_LIST restored_;
  VORN_HISTORY_MANAGER saved_;
  VORN_HISTORY_MANAGER restored_manager_;
};

// The manager takes ownership and hands back a base pointer; the cast is valid because the object
// was just made as a T.
template <class T>
T* add(VORN_HISTORY_MANAGER& m) {
  return static_cast<T*>(m.adopt(std::make_unique<T>()));
}

// The parameter is the text flag of round_trip: true for text, false for binary.
class ShimAttribStream : public ShimAttrib, public ::testing::WithParamInterface<bool> {};

TEST_P(ShimAttribStream, HistoryRecordsRestoreWithEveryField) {
  auto* stream = add<VORN_HISTORY_STREAM>(saved_);
  auto* first = add<BODY_STATE>(saved_);
  auto* second = add<BODY_STATE>(saved_);
  auto* unsaved = add<BODY_STATE>(saved_);
  stream->owner = body_;
  for (int i = 0; i < 5; ++i) stream->values[i] = i + 1;
  // The links form a cycle: first points to second through links[1], and second points back
  // through links[0]. Saving must therefore write each object once and refer to it afterwards.
  stream->links[0] = first;
  first->stream = stream;
  first->values[0] = 10, first->values[1] = 7, first->values[2] = -12;
  first->links[1] = second;
  first->entities = {face(0), face(1)};
  // The second pair has a null half, which must come back as null and not shift the other half.
  first->bulletins = {{face(0), face(1)}, {nullptr, face(2)}};
  second->stream = stream;
  second->values[0] = 20, second->values[1] = 8, second->values[2] = 22;
  second->links[0] = first;
  body_history_record* record = saved_.add_record(body_);
  // The entry lists first alone. The stream and second are reached through its pointers, which
  // gives the three restored objects.
  record->entries.push_back({1, {first}});
  record->entries.push_back({0, {unsaved}});
  new ATTRIB_HMA(body_);

  BODY* back = round_trip(GetParam());
  ASSERT_NE(back, nullptr);
  auto* hma = static_cast<ATTRIB_HMA*>(find_attrib(back, OvMasterAcisAttrib_TYPE, ATTRIB_HMA_TYPE));
  ASSERT_NE(hma, nullptr);
  EXPECT_EQ(hma->no_history(), 0);
  EXPECT_EQ(hma->fix_pending(), 0);
  EXPECT_EQ(restored_manager_.object_count(), 3) << "the object of an entry with count 0 is not saved";
  ASSERT_EQ(restored_manager_.streams().size(), 1u);
  VORN_HISTORY_STREAM* s = restored_manager_.streams()[0];
  EXPECT_EQ(s->owner, back);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->values[i], i + 1);
  EXPECT_EQ(s->state_count(), 2);
  // Restored objects have new addresses, so the states are found by the number saved in values[1],
  // 7 and 8.
  BODY_STATE* a = s->find_state(7);
  BODY_STATE* b = s->find_state(8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(s->links[0], a);
  EXPECT_EQ(s->links[1], nullptr);
  EXPECT_EQ(a->stream, s);
  EXPECT_EQ(a->values[0], 10);
  EXPECT_EQ(a->values[2], -12);
  EXPECT_EQ(a->links[0], nullptr);
  EXPECT_EQ(a->links[1], b);
  ASSERT_EQ(a->entities.size(), 2u);
  for (ENTITY* e : a->entities) {
    ASSERT_TRUE(is_FACE(e));
    // The entity pointers must lead into the restored body, not back to the faces of the original.
    EXPECT_EQ(static_cast<FACE*>(e)->owning_body(), back);
  }
  EXPECT_NE(a->entities[0], a->entities[1]);
  ASSERT_EQ(a->bulletins.size(), 2u);
  // The first pair names the same two faces as the entity list, so both places must resolve to the
  // same restored faces.
  EXPECT_EQ(a->bulletins[0].first, a->entities[0]);
  EXPECT_EQ(a->bulletins[0].second, a->entities[1]);
  EXPECT_EQ(a->bulletins[1].first, nullptr);
  EXPECT_TRUE(is_FACE(a->bulletins[1].second));
  EXPECT_EQ(b->stream, s);
  EXPECT_EQ(b->values[0], 20);
  EXPECT_EQ(b->values[2], 22);
  EXPECT_EQ(b->links[0], a);
  EXPECT_TRUE(b->entities.empty());
  EXPECT_TRUE(b->bulletins.empty());
}

TEST_P(ShimAttribStream, VornRecordRestoresOnItsOwner) {
  new OvMasterAcisAttrib(face(1));
  BODY* back = round_trip(GetParam());
  ASSERT_NE(back, nullptr);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(back, faces).ok());
  // The order of the restored faces is not assumed: all of them are searched, and a total of 1
  // also rules out a duplicate.
  int found = 0;
  for (int i = 0; i < faces.count(); ++i)
    for (ATTRIB* a = find_attrib(faces[i], OvMasterAcisAttrib_TYPE); a;
         a = find_next_attrib(a, OvMasterAcisAttrib_TYPE)) {
      ++found;
      EXPECT_FALSE(is_ATTRIB_HMA(a));
      EXPECT_EQ(a->owner(), faces[i]);
    }
  EXPECT_EQ(found, 1);
}

TEST_P(ShimAttribStream, ACopyRestoresWithoutHistory) {
  copy_onto_body();
  // The body does have history to save, so the zero object count below is due to the copy's flag
  // and not to an empty record.
  saved_.add_record(body_)->entries.push_back({1, {add<VORN_HISTORY_STREAM>(saved_)}});
  BODY* back = round_trip(GetParam());
  ASSERT_NE(back, nullptr);
  auto* hma = static_cast<ATTRIB_HMA*>(find_attrib(back, OvMasterAcisAttrib_TYPE, ATTRIB_HMA_TYPE));
  ASSERT_NE(hma, nullptr);
  EXPECT_EQ(hma->no_history(), 1);
  EXPECT_EQ(restored_manager_.object_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, ShimAttribStream, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

TEST_F(ShimAttrib, OwnerWithoutRecordSavesFlagAndZeroCount) {
  new ATTRIB_HMA(body_);
  std::string line = saved_hma_text();
  ASSERT_FALSE(line.empty());
  // Owner, no-history flag 0, history count 0.
  EXPECT_EQ(line, "hma-vorn-attrib $0 0 0 #");
}

TEST_F(ShimAttrib, CopiedAttributeSavesOnlyItsFlag) {
  copy_onto_body();
  // Even with an entry waiting, flag 1 ends the record: no history count follows it.
  saved_.add_record(body_)->entries.push_back({1, {add<VORN_HISTORY_STREAM>(saved_)}});
  std::string line = saved_hma_text();
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line, "hma-vorn-attrib $0 1 #");
}

TEST_F(ShimAttrib, TypeTestsFollowTheClassLevels) {
  auto* vorn = new OvMasterAcisAttrib(body_);
  auto* hma = new ATTRIB_HMA(body_);
  EXPECT_FALSE(is_ATTRIB_HMA(vorn));
  EXPECT_TRUE(is_OvMasterAcisAttrib(vorn));
  EXPECT_TRUE(is_OvMasterAcisAttrib(hma));
  EXPECT_TRUE(is_ATTRIB_HMA(hma));
  EXPECT_FALSE(is_OvMasterAcisAttrib(body_));
  // Level 0 asks for the object's own type, while higher numbers count down from the base: 1 is
  // ATTRIB, 2 OvMasterAcisAttrib, 3 ATTRIB_HMA. A level deeper than the object's class gives -1.
  EXPECT_EQ(hma->identity(0), ATTRIB_HMA_TYPE);
  EXPECT_EQ(hma->identity(2), OvMasterAcisAttrib_TYPE);
  EXPECT_EQ(hma->identity(1), ATTRIB_TYPE);
  EXPECT_EQ(hma->identity(4), -1);
  EXPECT_EQ(vorn->identity(3), -1);
}

// Both visitors count the call first; returning 1 goes on with the scan and 0 ends it. The scan
// passes on that result, and gives 1 when there was nothing to visit.
int count_calls(ATTRIB*, void* data) { return ++*static_cast<int*>(data), 1; }
int stop_at_first(ATTRIB*, void* data) { return ++*static_cast<int*>(data), 0; }

TEST_F(ShimAttrib, ScanningInstancesNeedsTracking) {
  new ATTRIB_HMA(body_);
  int calls = 0;
  // This attribute was made before tracking began, so it is not listed, and it stays unlisted
  // after tracking is switched on.
  EXPECT_EQ(ATTRIB_HMA::scan_instances(count_calls, &calls), 1);
  EXPECT_EQ(calls, 0);
  ATTRIB_HMA::track_instances(true);
  OvMasterAcisAttrib::track_instances(true);
  new ATTRIB_HMA(body_);
  new OvMasterAcisAttrib(face(0));
  EXPECT_EQ(ATTRIB_HMA::scan_instances(count_calls, &calls), 1);
  EXPECT_EQ(calls, 1);
  calls = 0;
  // A scan of the base class also visits derived instances, here the second hma attribute and the
  // plain one on the face.
  EXPECT_EQ(OvMasterAcisAttrib::scan_instances(count_calls, &calls), 1);
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_EQ(OvMasterAcisAttrib::scan_instances(stop_at_first, &calls), 0);
  EXPECT_EQ(calls, 1);
  OvMasterAcisAttrib::lose_all_instances_owned_by(face(0));
  EXPECT_EQ(find_attrib(face(0), OvMasterAcisAttrib_TYPE), nullptr);
  EXPECT_NE(find_attrib(body_, OvMasterAcisAttrib_TYPE), nullptr);
}

TEST_F(ShimAttrib, RollBackNoticesSetAndClearTheNoHistoryFlag) {
  auto* hma = new ATTRIB_HMA(body_);
  auto* other = new ATTRIB_HMA(face(0));
  body_history_record* record = saved_.add_record(body_);
  hma->roll_notify(1, nullptr);
  EXPECT_EQ(hma->no_history(), 1);
  other->roll_notify(1, nullptr);
  // Both flags are 1 at this point. The notice clears the flag of the attribute passed in and
  // leaves the receiver's own flag set.
  hma->roll_notify(2, other);
  EXPECT_EQ(hma->no_history(), 1);
  EXPECT_EQ(other->no_history(), 0);
  hma->roll_notify(3, nullptr);
  EXPECT_EQ(hma->no_history(), 0);
  EXPECT_TRUE(record->modified);
}

TEST_F(ShimAttrib, AMergeJoinsTheRecordOfTheBodyThatGoesToTheSurvivors) {
  BODY* other = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, other).ok());
  auto* hma = new ATTRIB_HMA(other);
  body_history_record* gone = saved_.add_record(other);
  // The call goes to the attribute of the body that disappears, with the surviving body as
  // argument. No record was added for body_ beforehand, yet one must exist afterwards to hold the
  // join.
  hma->merge_owner(body_, true);
  body_history_record* kept = saved_.record_of(body_);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->joined.size(), 1u);
  EXPECT_EQ(kept->joined[0], gone);
  EXPECT_EQ(gone->joined_to, kept);
  // TearDown knows just body_ and the restored entities, so this body is deleted here.
  api_del_entity(other);
}

TEST_F(ShimAttrib, MalformedHistoryIsAStreamError) {
  saved_.add_record(body_)->entries.push_back({1, {add<VORN_HISTORY_STREAM>(saved_)}});
  new ATTRIB_HMA(body_);
  FILE* f = std::tmpfile();
  ENTITY_LIST list;
  list.add(body_);
  ASSERT_TRUE(api_save_entity_list(f, true, list).ok());
  std::string all;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) all += static_cast<char>(c);
  std::fclose(f);
  // The history count 1 becomes -1.
  size_t at = all.find(" 0 1 1 ", all.find("hma-vorn-attrib"));
  // The pattern is flag 0, history count 1 and the number after it. The search starts at the
  // record's name so that equal digits in earlier records are not hit.
  ASSERT_NE(at, std::string::npos) << all;
  all.replace(at, 7, " 0 -1 1 ");
  // The edited text is one character longer, so it goes into a fresh file, the first one being
  // closed already.
  f = std::tmpfile();
  std::fputs(all.c_str(), f);
  std::rewind(f);
  outcome r = api_restore_entity_list(f, true, restored_);
  std::fclose(f);
  EXPECT_FALSE(r.ok());
}

}  // namespace
