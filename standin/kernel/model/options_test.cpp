// Options, the kernel heap, modeler start and stop, and stop callbacks.
#include <cstdlib>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelOptions = KernelTest;

TEST_F(KernelOptions, PushPopSetAndResetKeepTheirOrder) {
  option_header* merge = find_option("merge");
  ASSERT_NE(merge, nullptr);
  // Read rather than assumed, since the current value need not be the default.
  int start = merge->count();
  merge->push(7);
  EXPECT_EQ(merge->count(), 7);
  // Overwrites the pushed 7, not the value beneath it, so the pop below returns to the starting
  // value.
  merge->set(8);
  EXPECT_EQ(merge->count(), 8);
  merge->pop();
  EXPECT_EQ(merge->count(), start);
  merge->pop();  // nothing pushed: stays
  EXPECT_EQ(merge->count(), start);
  {
    // Pushes 0 by name, and the end of the block pops it again.
    auto_option scoped("merge", 0);
    EXPECT_EQ(merge->count(), 0);
  }
  EXPECT_EQ(merge->count(), start);
  merge->push(3);
  merge->reset();
  // 1 is the default of "merge" in the kernel's own table. The reset also leaves the option in
  // order for later tests.
  EXPECT_EQ(merge->count(), 1) << "reset gives the default and drops pushed values";
}

TEST_F(KernelOptions, DeclaredOptionsAreFoundAndListed) {
  // Registered only as long as this local header lives, so the name is free again after the test.
  option_header mine("hf_test_option", 2.5);
  EXPECT_EQ(find_option("hf_test_option"), &mine);
  EXPECT_EQ(mine.type(), double_option);
  EXPECT_EQ(mine.value(), 2.5);
  EXPECT_EQ(mine.count(), 0) << "a real option has no integer value";
  option_header text("hf_test_text", "abc");
  text.set("xyz");
  EXPECT_STREQ(text.string(), "xyz");
  bool listed = false;
  // Compares addresses, because the list must hand out this very header and not just one of the
  // same name.
  for (option_header* o = get_option_list(); o; o = o->next()) listed = listed || o == &mine;
  EXPECT_TRUE(listed);
  EXPECT_EQ(find_option("no_such_option"), nullptr);
}

TEST_F(KernelOptions, TheApiSetsOnlyOptionsThatExist) {
  EXPECT_TRUE(api_set_int_option("save_timestamp", 0).ok());
  EXPECT_EQ(find_option("save_timestamp")->count(), 0);
  // Puts the value back to its default of 1, so the change does not reach later tests.
  EXPECT_TRUE(api_set_int_option("save_timestamp", 1).ok());
  // An unknown name is an error; the call does not declare a new option.
  EXPECT_FALSE(api_set_int_option("no_such_option", 1).ok());
  // The rest of the kernel's table: with "save_timestamp" above and "merge" in the first test, all
  // 22 names are looked up.
  for (const char* name : {"tight_sphere_box",
                           "force_entity_tags",
                           "silhouette_curves",
                           "annotations",
                           "entity_label_tag",
                           "save_entity_tags",
                           "restore_entity_tags",
                           "stack_check_error",
                           "save_old_sab",
                           "save_entity_count",
                           "save_unknown_subtype_as_approx",
                           "binary_format",
                           "binary_read_format",
                           "ignore_foreign_entities_on_restore",
                           "lose_unknown_entities_on_restore",
                           "check_level",
                           "lop_ff_int",
                           "lop_repair_self_int",
                           "lop_check_invert",
                           "rbi_remove_inv_face"})
    EXPECT_NE(find_option(name), nullptr) << name;
}

using KernelHeap = KernelTest;

int g_host_allocs = 0, g_host_frees = 0;
// The handle only has to be non-null, as the other callbacks ignore it.
void* host_create() { return &g_host_allocs; }
void host_destroy(void*) {}
void* host_alloc(void*, size_t n) {
  ++g_host_allocs;
  return std::malloc(n);
}
void host_free(void*, void* p) {
  ++g_host_frees;
  std::free(p);
}
// Counts nothing, because a resized block is still one block that is freed once.
void* host_realloc(void*, void* p, size_t n) { return std::realloc(p, n); }
size_t host_size(void*, const void*) { return 0; }

TEST_F(KernelHeap, RoutesKernelObjectsToTheHostHeapOnceInstalled) {
  initialize_heap_callbacks(host_create, host_destroy, host_alloc, host_free, host_realloc, host_size);
  BODY* b = cuboid(1, 1, 1);
  EXPECT_GT(g_host_allocs, 20) << "the body and its graph";
  // The host callbacks are removed while the body still exists, so its blocks must find their way
  // back to host_free without them.
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  api_del_entity(b);
  // Delta states can hold on to deleted objects for roll back, so the counts are compared only
  // once these are gone as well.
  delete_all_delta_states(get_default_stream(), 0);
  EXPECT_EQ(g_host_frees, g_host_allocs) << "host blocks go back to the host";
  void* p = acis_allocate(16);
  acis_discard(p);
  EXPECT_EQ(g_host_frees, g_host_allocs) << "new blocks come from the C heap again";
}

TEST_F(KernelOptions, PushesAndPopsAreRecordedAmongTheCallsWhenAskedFor) {
  using standin::kernel::test::recorded_calls;
  standin::kernel::test::record_calls(true);
  // Only plain call recording is on here, so this push and the pop after it must leave no entry.
  find_option("merge")->push(0);
  find_option("merge")->pop();
  EXPECT_TRUE(recorded_calls().empty()) << "not without the option switch";
  standin::kernel::test::record_option_changes(true);
  {
    auto_option scoped("save_entity_count", 1);
    // A set between push and pop shows that all three land in one list in the order they happened.
    api_set_int_option("save_timestamp", 1);
  }
  EXPECT_EQ(recorded_calls(),
            (std::vector<std::string>{"push save_entity_count 1", "option_header::set(save_timestamp)",
                                      "pop save_entity_count"}));
}

using KernelModeler = KernelTest;

int g_stops = 0;
void count_stop() { ++g_stops; }

TEST_F(KernelModeler, StartsStopsAndCallsStopCallbacks) {
  // Declared before the start, so the callback is in place when the modeler stops.
  stop_callback cb(count_stop);
  yvk_configuration config;
  ASSERT_TRUE(QVR_MODELER::init(config).ok());
  ASSERT_TRUE(QVR_MODELER::start().ok());
  EXPECT_TRUE(QVR_MODELER::is_started());
  // Makes and deletes a body first, so that the stop follows some real modelling work.
  BODY* b = cuboid(1, 1, 1);
  api_del_entity(b);
  // Zeroed right before the stop, so the count of 1 belongs to that call alone.
  g_stops = 0;
  ASSERT_TRUE(QVR_MODELER::stop().ok());
  EXPECT_EQ(g_stops, 1);
  EXPECT_FALSE(QVR_MODELER::is_started());
  // A made-up non-null pointer: the null below must come from the call, which finds no state to
  // note.
  DELTA_STATE* ds = reinterpret_cast<DELTA_STATE*>(1);
  api_note_state(ds);
  EXPECT_EQ(ds, nullptr) << "stopping frees the delta states";
  // The modeler is already stopped, so this only resets its state and does not call the callback
  // again.
  EXPECT_TRUE(QVR_MODELER::terminate().ok());
}

}  // namespace
