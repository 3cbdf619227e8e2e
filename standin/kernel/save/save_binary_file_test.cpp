// Entity lists through an application's BinaryFile: the same binary form as
// a file, exactly one list's bytes read per restore, numbers offered for byte
// reversal, and damaged streams failing cleanly.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "standin/kernel/model/kernel_fixture.h"
#include "standin/kernel/model/test_attrib.h"

namespace {

// A memory stream. A read past the end gives what is left; with
// zero_fill it gives zeros instead and reports the full length, as a stream
// that cannot tell its end does. With reverse, numbers are stored in reverse
// byte order.
class memory_file : public BinaryFile {
 public:
  explicit memory_file(std::string bytes = {}) : bytes_(std::move(bytes)) {}
  long get_position() override { return static_cast<long>(at_); }
  long set_position(long position) override {
    at_ = static_cast<size_t>(position);
    return 0;
  }
  // Copies at most what is left and moves the position by that much only, even when zeros are
  // reported as data. With 2 bytes left and a request for 4, it returns 2, or with zero_fill
  // returns 4 whose last two bytes are zero; the position moves by 2 either way.
  size_t read(void* buffer, size_t length, bool swap) override {
    size_t n = std::min(length, at_ < bytes_.size() ? bytes_.size() - at_ : 0);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    // Only the bytes really read are turned round, in place. A stream saved and restored with the
    // same setting therefore gives back the original numbers.
    if (swap && reverse) std::reverse(static_cast<char*>(buffer), static_cast<char*>(buffer) + n);
    if (!zero_fill) return n;
    std::memset(static_cast<char*>(buffer) + n, 0, length - n);
    return length;
  }
  void write(const void* data, size_t length, bool swap) override {
    std::string piece(static_cast<const char*>(data), length);
    if (swap && reverse) std::reverse(piece.begin(), piece.end());
    // Overwrites from the current position and lengthens the string when the piece runs past its
    // end, because replace clips the count it removes. Writing 4 bytes at position 3 of a 5-byte
    // stream replaces 2 and leaves 7.
    bytes_.replace(std::min(at_, bytes_.size()), piece.size(), piece);
    at_ += length;
  }
  const std::string& bytes() const { return bytes_; }
  bool reverse = false;
  bool zero_fill = false;

 private:
  std::string bytes_;
  size_t at_ = 0;
};

class KernelBinaryFile : public KernelTest {
 protected:
  // Entities go while the base fixture is still up, so its TearDown has to come last.
  void TearDown() override {
    for (ENTITY* e : made_) api_del_entity(e);
    KernelTest::TearDown();
  }
  // A box with a hole, a test attribute on its first face and a named
  // integer on the body.
  BODY* decorated() {
    BODY* b = cuboid(2, 3, 4);
    BODY* hole = nullptr;
    EXPECT_TRUE(api_make_frustum(6, 0.5, 0.5, 0.5, hole).ok());
    EXPECT_TRUE(api_subtract(hole, b).ok());
    auto* a = new TEST_ATTRIB(b->lump()->shell()->first_face(), 42);
    a->text = "kept";
    EXPECT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(b, "seed", -7).ok());
    made_.push_back(b);
    return b;
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed save ends
  // only this helper; the calling test goes on.
  static void save(BinaryFile& f, std::initializer_list<ENTITY*> entities) {
    ENTITY_LIST list;
    for (ENTITY* e : entities) list.add(e);
    outcome r = api_save_entity_list_file(&f, list);
    ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
  }
  // Whatever reached the list is recorded for deletion even when the restore failed, and the
  // outcome is left to the caller, as some tests expect an error.
  outcome restore(BinaryFile& f, ENTITY_LIST& list) {
    outcome r = api_restore_entity_list_file(&f, list);
    for (int i = 0; i < list.count(); ++i) made_.push_back(list[i]);
    return r;
  }
  // The body's entity counts, lumps to wires.
  static std::string counts_of(const BODY* body) {
    // The eight counts are joined into one string, so a single comparison covers them all and a
    // mismatch prints both sets.
    auto c = standin::kernel::test::count_entities(body);
    std::string s;
    for (int n : {c.lumps, c.shells, c.faces, c.loops, c.coedges, c.edges, c.vertices, c.wires})
      s += std::to_string(n) + " ";
    return s;
  }
  // Entities that TearDown deletes. An entity belongs here once, so tests add only bodies that
  // decorated() and restore() have not already recorded.
  std::vector<ENTITY*> made_;
};

TEST_F(KernelBinaryFile, BringsBackTheBodyAndItsAttributes) {
  for (bool reverse : {false, true}) {
    BODY* b = decorated();
    memory_file f;
    f.reverse = reverse;
    save(f, {b});
    // Reading and writing share one position, which the save left at the end of the stream.
    f.set_position(0);
    ENTITY_LIST back;
    outcome r = restore(f, back);
    ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
    ASSERT_EQ(back.count(), 1);
    auto* c = static_cast<BODY*>(back[0]);
    EXPECT_EQ(describe(c), describe(b)) << "reverse " << reverse;
    EXPECT_NEAR(volume(c), volume(b), 1e-9);
    // The attribute was put on the first face, so finding it there also shows that the face order
    // survived. As its record points at a face, the restore makes this body's entities at once
    // instead of on first use.
    TEST_ATTRIB* a = find_test_attrib(c->lump()->shell()->first_face());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 42);
    EXPECT_EQ(a->text, "kept");
    auto* seed = static_cast<ATTRIB_GEN_INTEGER*>(find_named_attrib(c, "seed"));
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->value(), -7);
  }
}

TEST_F(KernelBinaryFile, WritesTheBytesOfTheBinaryFileForm) {
  // The header holds the time of saving, so two saves a second apart would differ in their bytes.
  auto_option no_date("save_timestamp", 0);
  BODY* b = decorated();
  memory_file f;
  save(f, {b});
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
  ENTITY_LIST list;
  list.add(b);
  ASSERT_TRUE(api_save_entity_list(file.get(), false, list).ok());
  // The temporary file began empty, so its position after the save is the number of bytes written.
  std::string expected(static_cast<size_t>(std::ftell(file.get())), '\0');
  std::rewind(file.get());
  ASSERT_EQ(std::fread(expected.data(), 1, expected.size(), file.get()), expected.size());
  EXPECT_EQ(f.bytes(), expected);

  memory_file reversed;
  reversed.reverse = true;
  save(reversed, {b});
  EXPECT_NE(reversed.bytes(), expected) << "numbers are offered for byte reversal";
  // Reversal moves bytes about within a number and never changes how many there are.
  EXPECT_EQ(reversed.bytes().size(), expected.size());
}

TEST_F(KernelBinaryFile, ReadsExactlyOneListPerRestore) {
  BODY* a = cuboid(1, 1, 1);
  BODY* s = nullptr;
  ASSERT_TRUE(api_make_sphere(1, s).ok());
  made_.insert(made_.end(), {a, s});
  memory_file f;
  save(f, {a});
  // The second save starts here, because the position is not moved between the two.
  long first_end = f.get_position();
  save(f, {a, s});
  f.set_position(0);
  // Reads past the end now report full length, so the reader has to find the end of a list from
  // its contents. Reading ahead would show in the position checks below.
  f.zero_fill = true;  // a stream that cannot tell its end
  ENTITY_LIST first, second;
  ASSERT_TRUE(restore(f, first).ok());
  EXPECT_EQ(f.get_position(), first_end);
  ASSERT_TRUE(restore(f, second).ok());
  EXPECT_EQ(f.get_position(), static_cast<long>(f.bytes().size()));
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(second.count(), 2);

  // Short reads are needed here: the missing header must be seen as the end of the data, which the
  // restore reports as API error 0.
  f.zero_fill = false;
  ENTITY_LIST none;
  EXPECT_EQ(restore(f, none).error_number(), get_kernel_api_errmod().message_code(0)) << "end of data";
  EXPECT_EQ(none.count(), 0);
}

TEST_F(KernelBinaryFile, DamagedStreamsFailAndRestoreNothing) {
  BODY* b = decorated();
  memory_file whole;
  save(whole, {b});
  const std::string& bytes = whole.bytes();
  for (bool zero_fill : {false, true})
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 53) {
      // The first cut leaves an empty stream and each one loses at least the last byte. For 5300
      // bytes the step is 101, which gives 53 cuts, from 0 to 5252.
      memory_file part(bytes.substr(0, cut));
      // With zeros in place of the lost tail no read comes back short, so the checks on the
      // contents have to refuse the stream.
      part.zero_fill = zero_fill;
      ENTITY_LIST list;
      outcome r = restore(part, list);
      EXPECT_FALSE(r.ok()) << "cut at " << cut;
      // Bodies are added to the caller's list in the last step of a restore, so an earlier error
      // leaves it empty.
      EXPECT_EQ(list.count(), 0);
    }
  // Damage inside the geometry may still read; what is read is the body
  // saved, entity for entity, and a failure reads nothing.
  const std::string saved = counts_of(b);
  for (size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 41) {
    std::string bad = bytes;
    // XOR with a nonzero mask changes the byte whatever it held.
    bad[at] = static_cast<char>(bad[at] ^ 0x5a);
    memory_file damaged(bad);
    damaged.zero_fill = true;
    ENTITY_LIST list;
    if (!restore(damaged, list).ok()) {
      EXPECT_EQ(list.count(), 0) << "damage at " << at;
      continue;
    }
    // These are ASSERTs because the lines after them use list[0] as a body.
    ASSERT_EQ(list.count(), 1) << "damage at " << at;
    ASSERT_TRUE(is_BODY(list[0])) << "damage at " << at;
    EXPECT_EQ(counts_of(static_cast<BODY*>(list[0])), saved) << "damage at " << at;
  }
}

TEST_F(KernelBinaryFile, RefusesANullStream) {
  ENTITY_LIST list;
  // An empty list will do, as both calls refuse the null stream before they look at it.
  EXPECT_EQ(api_save_entity_list_file(nullptr, list).error_number(), get_kernel_api_errmod().message_code(0));
  EXPECT_EQ(api_restore_entity_list_file(nullptr, list).error_number(), get_kernel_api_errmod().message_code(0));
}

}  // namespace
