// Saving entity lists: the records of the kernel's own entities (each
// body's with its shape as an OCCT block, BRep text or binary), attribute
// records through their save_common, file information and save versions.
// Restoring is in restore_entities.cpp.
#include <cstring>
#include <algorithm>
#include <ctime>
#include <map>
#include <utility>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/save/graph_records.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/save/save_stream.h"
#include "standin/kernel/save/shape_block.h"
#include "standin/kernel/model/testing.h"

namespace {
[[noreturn]] void savres(int code) { sys_error(get_kernel_savres_errmod().message_code(code)); }

// Binary blocks while a save or restore runs in the binary form.
bool g_binary_blocks = false;

}  // namespace

// --- records of the kernel's own entities --------------------------------------------

void BODY::save_common(ENTITY_LIST& list) const {
  // The order of the fields is the file form: restore_list reads the transform, the seam flag, the
  // check and then the block, so a change here needs the same change there.
  write_id_level("body", 1);
  ENTITY::save_common(list);
  write_ptr(transform_, list);
  write_int(rep_->hide_fresh_seams ? 1 : 0);
  // A curve the geometry block cannot hold fails the save instead of writing
  // a block no restore can read.
  std::string block;
  // A body without a shape keeps an empty block, and its check is written all the same.
  if (!rep_->shape.IsNull()) block = write_shape_block(rep_->shape, g_binary_blocks);
  // The check goes ahead of the block; the restore reads it first and refuses the body if it does
  // not match the block that follows.
  write_string(block_check(block).c_str());
  write_block(std::move(block));
}

void LUMP::save_common(ENTITY_LIST& list) const {
  write_id_level("lump", 1);
  ENTITY::save_common(list);
  // In topology records the owner is the first field after the common part, where the restore
  // expects it whatever the kind.
  write_ptr(body_, list);
}

void SHELL::save_common(ENTITY_LIST& list) const {
  write_id_level("shell", 1);
  ENTITY::save_common(list);
  // The body is not written: the restore reaches it through the lump and refuses an owner of
  // another kind.
  write_ptr(lump_, list);
}

void FACE::save_common(ENTITY_LIST& list) const {
  write_id_level("face", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
  // The slot ties the record to a sub-shape of the body's shape. Sides and containment are not
  // part of the shape, so they are carried here and set again after the restore.
  write_int(slot_);
  write_int(sides_);
  write_int(cont_);
}

void LOOP::save_common(ENTITY_LIST& list) const {
  write_id_level("loop", 1);
  ENTITY::save_common(list);
  write_ptr(face_, list);
  // Worked out at the time of saving. The restore finds a loop again by its face and this ordinal.
  write_int(ordinal_in_face(this));
}

void COEDGE::save_common(ENTITY_LIST& list) const {
  write_id_level("coedge", 1);
  ENTITY::save_common(list);
  // Owner, edge and sense together are the key by which the restore finds a coedge. The owner may
  // be a loop or a wire.
  write_ptr(owner_, list);
  write_ptr(edge_, list);
  write_int(sense_);
}

void EDGE::save_common(ENTITY_LIST& list) const {
  write_id_level("edge", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
  write_int(slot_);
  // The restore takes only the body and the slot from an edge record and skips the fields from
  // here on; the shape block supplies the geometry.
  write_ptr(start_, list);
  write_ptr(end_, list);
  write_interval(range_);
}

void VERTEX::save_common(ENTITY_LIST& list) const {
  write_id_level("vertex", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
  write_int(slot_);
  write_position(point_ ? point_->coords() : position());
}

void WIRE::save_common(ENTITY_LIST& list) const {
  write_id_level("wire", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
}

void TRANSFORM::save_common(ENTITY_LIST& list) const {
  write_id_level("transform", 1);
  ENTITY::save_common(list);
  for (int i = 0; i < 9; ++i) write_real(t_.affine()[i]);
  write_real(t_.scaling());
  write_vector(t_.translation());
}

// Reads in the order save_common writes: nine matrix entries, the scale, then the translation.
void TRANSFORM::restore_common() {
  double rows[9];
  for (double& r : rows) r = read_real();
  double scale = read_real();
  vector t = read_vector();
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) savres(2);
  t_ = transf::from_parts(rows, scale, t);
}

// --- file information and versions ------------------------------------------------------

FileInfo::FileInfo() : product_(nullptr), units_(1.0), version_(nullptr), date_(nullptr) {}
// Delegates to the default constructor first, so that the reset() in the assignment finds null
// pointers to delete.
FileInfo::FileInfo(const FileInfo& o) : FileInfo() { *this = o; }
FileInfo& FileInfo::operator=(const FileInfo& o) {
  // Without this, reset() would free the strings that are about to be copied.
  if (this == &o) return *this;
  auto dup = [](const char* s) -> char* {
    if (!s) return nullptr;
    char* t = new char[std::strlen(s) + 1];
    std::strcpy(t, s);
    return t;
  };
  reset();
  product_ = dup(o.product_);
  version_ = dup(o.version_);
  date_ = dup(o.date_);
  units_ = o.units_;
  return *this;
}
FileInfo::~FileInfo() { reset(); }
// Keeps its own copy; null clears the name. The old string is freed before the new one is read, so
// id must not point into it.
void FileInfo::set_product_id(const char* id) {
  delete[] product_;
  product_ = nullptr;
  if (id) {
    product_ = new char[std::strlen(id) + 1];
    std::strcpy(product_, id);
  }
}
void FileInfo::reset() {
  delete[] product_;
  delete[] version_;
  delete[] date_;
  // Nulled so that a later reset() or the destructor deletes nothing twice.
  product_ = version_ = date_ = nullptr;
  units_ = 1.0;
}

namespace {
// Shared by saving and restoring: save_list puts its product and units in the header, and a
// successful restore replaces it with what was read. A save after a restore thus repeats the
// file's values unless api_set_file_info changes them.
FileInfo g_file_info;
// Major 0 with minor -1 stands for the current version.
int g_save_major = 0, g_save_minor = -1;
}  // namespace

void set_read_file_info(const FileInfo& info) { g_file_info = info; }

namespace Yvk {
int get_major_version() { return 21; }
int get_minor_version() { return 9; }
}  // namespace Yvk

bool accepted_save_version(int major, int minor) {
  if (minor < 0 || minor > 9) return false;
  auto v = std::make_pair(major, minor);
  // Pairs compare by major first, then minor: 1.4 is refused, 1.5 and 2.0 are accepted, and 21.9
  // is the last.
  return v >= std::make_pair(1, 5) && v <= std::make_pair(Yvk::get_major_version(), Yvk::get_minor_version());
}

// Takes the header's single number: 2109 splits into 21 and 9, while 2110 gives minor 10 and is
// refused.
bool accepted_save_version(int version) { return version >= 0 && accepted_save_version(version / 100, version % 100); }

outcome api_set_file_info(unsigned long mask, const FileInfo& info) {
  return api_call("api_set_file_info", bb_none, [&] {
    if (mask & FileInfoProductId) g_file_info.set_product_id(info.product_id());
    if (mask & FileInfoUnits) {
      if (!(info.units() > 0)) raise_api_error(2);
      g_file_info.set_units(info.units());
    }
  });
}

outcome api_get_file_info(FileInfo& info) {
  return api_call("api_get_file_info", bb_none, [&] { info = g_file_info; });
}

outcome api_save_version(int major, int minor) {
  return api_call("api_save_version", bb_none, [&] {
    // Goes back to the current version. It has to come before the check below, which would refuse
    // minor -1.
    if (major == 0 && minor == -1) {
      g_save_major = 0;
      g_save_minor = -1;
      return;
    }
    if (!accepted_save_version(major, minor)) savres(6);
    g_save_major = major;
    g_save_minor = minor;
  });
}

// Gives the stored pair as it is, 0 and -1 included, where api_get_save_version puts the current
// version in its place.
void standin::kernel::test::stored_save_version(int& major, int& minor) {
  major = g_save_major;
  minor = g_save_minor;
}

outcome api_get_save_version(int& major, int& minor) {
  return api_call("api_get_save_version", bb_none, [&] {
    major = g_save_major == 0 ? Yvk::get_major_version() : g_save_major;
    minor = g_save_major == 0 ? Yvk::get_minor_version() : g_save_minor;
  });
}

// --- save -----------------------------------------------------------------------------

namespace {
// Writes one list in the writer's form (text: the text form).
void save_list(record_writer& w, bool text, const ENTITY_LIST& entities) {
  ENTITY_LIST list;
  int top = 0;
  for (int i = 0; i < entities.count(); ++i) {
    ENTITY* e = entities[i];
    // Null and lost entries are skipped, so top can be smaller than the caller's count.
    if (!e || e->is_lost()) continue;
    if (!is_BODY(e)) raise_topology_error(7);  // lists of bodies only
    // Bodies take the first places in the list, as the restore refuses any other kind among the
    // first top records.
    list.add(e);
    ++top;
  }
  for (int i = 0; i < top; ++i) list[i]->copy_scan(list, SCAN_SAVE);
  // The bodies' graphs, in list order, written from their tables. Their
  // entities' scans would add nothing: their bodies' scans added their
  // attributes.
  std::vector<graph_records> graphs;
  for (int b = 0; b < top; ++b)
    if (graph_records g; g.prepare(static_cast<BODY*>(list[b]), b, list)) graphs.push_back(std::move(g));
  // Sorted by first index so that the walks below can follow with one cursor that only moves
  // forward.
  std::sort(graphs.begin(), graphs.end(),
            [](const graph_records& a, const graph_records& b) { return a.first() < b.first(); });
  // Scans may add entities while the loop runs, so the count is read anew each time and the added
  // ones are scanned too.
  for (auto [i, g] = std::pair{top, graphs.cbegin()}; i < list.count(); ++i) {
    while (g != graphs.cend() && g->end() <= i) ++g;
    if (g == graphs.cend() || !g->covers(i)) list[i]->copy_scan(list, SCAN_SAVE);
  }
  int major = 0, minor = 0;
  api_get_save_version(major, minor);
  option_header* stamp = find_option("save_timestamp");
  std::string date;
  if (stamp && stamp->on()) {
    std::time_t now = std::time(nullptr);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", std::gmtime(&now));
    date = buf;
  }
  // Written only after all scans, when the count is final; the restore refuses a list whose number
  // of records differs from the header's. Version 21.9 goes out as 2109.
  w.header(major * 100 + minor, list.count(), top, g_file_info.product_id() ? g_file_info.product_id() : "",
           g_file_info.units(), date);
  save_context ctx;
  set_save_context(&ctx);
  // BODY::save_common has no parameter for the form, so it reads this flag when it writes its
  // shape block.
  g_binary_blocks = !text;
  try {
    auto g = graphs.cbegin();
    for (int i = 0; i < list.count(); ++i) {
      while (g != graphs.cend() && g->end() <= i) ++g;
      // Record i has to be entity i of the list, since pointers are saved as record indices. Graph
      // entities are written from their tables; the others fill ctx.current through save() and the
      // writer takes it from there.
      if (g != graphs.cend() && g->covers(i)) {
        g->write(i, w);
      } else {
        list[i]->save(list);
        w.record(ctx.current);
      }
    }
  } catch (...) {
    // ctx is local to this call, so the global pointer to it must be cleared on the way out by an
    // exception as well.
    set_save_context(nullptr);
    throw;
  }
  set_save_context(nullptr);
  w.end();
}
}  // namespace

outcome api_save_entity_list(FILE* file, bool text, const ENTITY_LIST& entities) {
  return api_call("api_save_entity_list", bb_none, [&] {
    // Raised inside api_call so that the caller gets it as an outcome.
    if (!file) raise_api_error(0);
    record_writer w(file, text);
    save_list(w, text, entities);
  });
}

outcome api_save_entity_list_file(BinaryFile* file, const ENTITY_LIST& entities) {
  return api_call("api_save_entity_list_file", bb_none, [&] {
    if (!file) raise_api_error(0);
    record_writer w(file);
    // A BinaryFile takes the binary form only.
    save_list(w, false, entities);
  });
}
