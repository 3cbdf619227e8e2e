// Saving and restoring entity lists: each body's records with its shape as
// an OCCT block (BRep text or binary), attribute records through the
// restore_def registry, then pointers fixed and entities bound to their
// sub-shapes.
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <utility>

#include "body_rep.h"
#include "bulletins.h"
#include "entity_store.h"
#include "kernel/api.h"
#include "occt_util.h"
#include "save_stream.h"
#include "shape_block.h"
#include "testing.h"

void attach_restored_attrib(ATTRIB* a);  // attrib.cpp

namespace {
[[noreturn]] void savres(int code) { sys_error(get_kernel_savres_errmod().message_code(code)); }

// Binary blocks while a save or restore runs in the binary form.
bool g_binary_blocks = false;

// Counts the loops that come before l in its face's chain: the first loop gets 0, the third gets
// 2. A loop without a face gives 0. On restore this number, paired with the face, is the key by
// which the loop is claimed.
int ordinal_of_loop(const LOOP* l) {
  int i = 0;
  for (LOOP* k = l->face() ? l->face()->loop() : nullptr; k && k != l; k = k->next()) ++i;
  return i;
}
}  // namespace

// --- records of the kernel's own entities --------------------------------------------

void BODY::save_common(ENTITY_LIST& list) const {
  // restore_list takes the transform pointer, the seam flag, the check string and the block in
  // this order, so a change here needs the same change in its K_BODY case.
  write_id_level("body", 1);
  ENTITY::save_common(list);
  write_ptr(transform_, list);
  write_int(rep_->hide_fresh_seams ? 1 : 0);
  std::ostringstream s;
  // A null shape writes nothing to the stream, so its block is empty; read_shape_block turns an
  // empty block back into a null shape.
  if (!rep_->shape.IsNull())
    occt_guard([&] {
      if (g_binary_blocks)
        BinTools::Write(rep_->shape, s);
      else
        BRepTools::Write(rep_->shape, s);
    });
  std::string block = std::move(s).str();
  // The check is taken while block still holds its bytes, since the next call moves them away.
  write_string(block_check(block).c_str());
  write_block(std::move(block));
}

void LUMP::save_common(ENTITY_LIST& list) const {
  write_id_level("lump", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
}

void SHELL::save_common(ENTITY_LIST& list) const {
  write_id_level("shell", 1);
  ENTITY::save_common(list);
  // A shell names its lump, not its body; restore_list reaches the body through the lump's own
  // record.
  write_ptr(lump_, list);
}

void FACE::save_common(ENTITY_LIST& list) const {
  write_id_level("face", 1);
  ENTITY::save_common(list);
  // The slot is what ties the face to its sub-shape again: on restore the face is claimed by body
  // and slot, while sides and cont are set once the body is built.
  write_ptr(body_, list);
  write_int(slot_);
  write_int(sides_);
  write_int(cont_);
}

void LOOP::save_common(ENTITY_LIST& list) const {
  write_id_level("loop", 1);
  ENTITY::save_common(list);
  write_ptr(face_, list);
  write_int(ordinal_of_loop(this));
}

void COEDGE::save_common(ENTITY_LIST& list) const {
  write_id_level("coedge", 1);
  ENTITY::save_common(list);
  // The owner may be a loop or a wire. Owner, edge and sense together form the key of the coedge
  // on restore, which keeps apart two coedges of one loop that run along the same edge in opposite
  // senses.
  write_ptr(owner_, list);
  write_ptr(edge_, list);
  write_int(sense_);
}

void EDGE::save_common(ENTITY_LIST& list) const {
  write_id_level("edge", 1);
  ENTITY::save_common(list);
  // restore_list reads the body and the slot and stops there; the end vertices and the range stay
  // in the record unread. Fields it needs must therefore stand before them.
  write_ptr(body_, list);
  write_int(slot_);
  write_ptr(start_, list);
  write_ptr(end_, list);
  write_interval(range_);
}

void VERTEX::save_common(ENTITY_LIST& list) const {
  write_id_level("vertex", 1);
  ENTITY::save_common(list);
  write_ptr(body_, list);
  write_int(slot_);
  // A vertex without a point of its own writes the position it computes. As with the edge,
  // restore_list does not read past the slot.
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
  // Nine affine entries, then the scale, then the translation: restore_common reads them back in
  // the same order.
  for (int i = 0; i < 9; ++i) write_real(t_.affine()[i]);
  write_real(t_.scaling());
  write_vector(t_.translation());
}

void TRANSFORM::restore_common() {
  double rows[9];
  for (double& r : rows) r = read_real();
  double scale = read_real();
  vector t = read_vector();
  // Written as a negated comparison so that NaN is refused along with zero and negative scales. t_
  // is left alone until the values have passed.
  if (!(scale > 0)) savres(2);
  t_ = transf::from_parts(rows, scale, t);
}

// --- file information and versions ------------------------------------------------------

FileInfo::FileInfo() : product_(nullptr), units_(1.0), version_(nullptr), date_(nullptr) {}
// The delegated constructor sets the pointers to null first, because the assignment calls reset(),
// which deletes whatever they hold.
FileInfo::FileInfo(const FileInfo& o) : FileInfo() { *this = o; }
FileInfo& FileInfo::operator=(const FileInfo& o) {
  // Without this test a self-assignment would free the strings in reset() and then copy from them.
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
// Keeps its own copy of the string; null leaves no product id at all, which differs from an empty
// one.
void FileInfo::set_product_id(const char* id) {
  delete[] product_;
  product_ = nullptr;
  if (id) {
    product_ = new char[std::strlen(id) + 1];
    std::strcpy(product_, id);
  }
}
// Leaves the pointers null as well as freed, so the object can be assigned to or destroyed
// afterwards.
void FileInfo::reset() {
  delete[] product_;
  delete[] version_;
  delete[] date_;
  product_ = version_ = date_ = nullptr;
  units_ = 1.0;
}

namespace {
FileInfo g_file_info;
// A major of 0 means that no version was chosen and saves follow the current one;
// api_get_save_version resolves it.
int g_save_major = 0, g_save_minor = -1;
}  // namespace

// Replaces the information wholesale, version and date included. A restore calls this, so a later
// save writes the product and units of the last list restored unless they are set again.
void set_read_file_info(const FileInfo& info) { g_file_info = info; }

namespace Yvk {
int get_major_version() { return 21; }
int get_minor_version() { return 9; }
}  // namespace Yvk

// The pairs compare by major first, then minor: 1.4 is refused, 1.5 and 2.0 are accepted, 21.9 is
// the last accepted and 22.0 is refused. The minor must be one digit, whatever the major.
bool accepted_save_version(int major, int minor) {
  if (minor < 0 || minor > 9) return false;
  auto v = std::make_pair(major, minor);
  return v >= std::make_pair(1, 5) && v <= std::make_pair(Yvk::get_major_version(), Yvk::get_minor_version());
}

// Splits the form the file header carries, major * 100 + minor: 2109 is 21.9 and 105 is 1.5, while
// 2110 gives a minor of 10 and is refused. Negative numbers are turned away before the division.
bool accepted_save_version(int version) { return version >= 0 && accepted_save_version(version / 100, version % 100); }

outcome api_set_file_info(unsigned long mask, const FileInfo& info) {
  return api_call("api_set_file_info", bb_none, [&] {
    if (mask & FileInfoProductId) g_file_info.set_product_id(info.product_id());
    if (mask & FileInfoUnits) {
      // The negated form refuses NaN too. restore_list holds the units in a header to the same
      // rule.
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
    // The pair 0, -1 goes back to following the current version. It has to be caught before the
    // range check, which refuses a negative minor.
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

// Gives the stored pair as it is, so 0, -1 shows when no version was chosen, where
// api_get_save_version would answer 21, 9.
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
  // The bodies go in first, ahead of what they refer to. restore_list depends on this: it takes
  // the first top_count records to be bodies and refuses a body after them.
  ENTITY_LIST list;
  int top = 0;
  for (int i = 0; i < entities.count(); ++i) {
    ENTITY* e = entities[i];
    if (!e || e->is_lost()) continue;
    if (!is_BODY(e)) raise_topology_error(7);  // lists of bodies only
    list.add(e);
    ++top;
  }
  // The count is read again at each step because copy_scan may add to the list; entities added
  // during the scan are scanned in their turn, until nothing new turns up.
  for (int i = 0; i < list.count(); ++i) list[i]->copy_scan(list, SCAN_SAVE);
  int major = 0, minor = 0;
  api_get_save_version(major, minor);
  option_header* stamp = find_option("save_timestamp");
  std::string date;
  if (stamp && stamp->on()) {
    std::time_t now = std::time(nullptr);
    char buf[64];
    // The time is UTC, in a form such as "Thu Jan 01 00:00:00 1970". With the option off or
    // absent, the date stays empty.
    std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", std::gmtime(&now));
    date = buf;
  }
  // The header carries the number of records, so the list must be complete before this point; a
  // restore fails when the count and the records found differ.
  w.header(major * 100 + minor, list.count(), top, g_file_info.product_id() ? g_file_info.product_id() : "",
           g_file_info.units(), date);
  save_context ctx;
  // The context is a local object, so the global pointer to it must be cleared on both ways out,
  // the exception path included.
  set_save_context(&ctx);
  g_binary_blocks = !text;
  try {
    for (int i = 0; i < list.count(); ++i) {
      // save() fills ctx.current with the fields of one entity, and the writer then puts them out
      // as one record. Records follow list order, which makes an entity's place in the list its
      // record index.
      list[i]->save(list);
      w.record(ctx.current);
    }
  } catch (...) {
    set_save_context(nullptr);
    throw;
  }
  set_save_context(nullptr);
  w.end();
}
}  // namespace

outcome api_save_entity_list(FILE* file, bool text, const ENTITY_LIST& entities) {
  return api_call("api_save_entity_list", bb_none, [&] {
    if (!file) raise_api_error(0);
    record_writer w(file, text);
    save_list(w, text, entities);
  });
}

outcome api_save_entity_list_file(BinaryFile* file, const ENTITY_LIST& entities) {
  return api_call("api_save_entity_list_file", bb_none, [&] {
    if (!file) raise_api_error(0);
    record_writer w(file);
    // This form is binary throughout, so the body blocks are binary too.
    save_list(w, false, entities);
  });
}

// --- restore ----------------------------------------------------------------------------

namespace {
enum kernel_kind { K_NONE, K_BODY, K_LUMP, K_SHELL, K_FACE, K_LOOP, K_COEDGE, K_EDGE, K_VERTEX, K_WIRE, K_TRANSFORM };

// The whole type string must match, so "edge" is an edge but a composed name ending in "-attrib"
// gives K_NONE. K_NONE thus covers attributes and unknown types alike; find_restore tells them
// apart.
kernel_kind kind_of(const std::string& type) {
  static const std::pair<const char*, kernel_kind> kinds[] = {
      {"coedge", K_COEDGE}, {"edge", K_EDGE}, {"vertex", K_VERTEX}, {"face", K_FACE}, {"loop", K_LOOP},
      {"body", K_BODY},     {"lump", K_LUMP}, {"shell", K_SHELL},   {"wire", K_WIRE}, {"transform", K_TRANSFORM}};
  for (const auto& [name, kind] : kinds)
    if (type == name) return kind;
  return K_NONE;
}

// The registered class for a composed attribute type ("color-vemto-attrib"):
// the most derived name the registry knows.
restore_fn find_restore(const std::string& type) {
  // "color-vemto-attrib" splits into color, vemto, attrib. The walk starts next to the end: vemto
  // is sought among the direct subclasses of ATTRIB, then color among those of vemto. If color is
  // not registered, the restore function of vemto is kept; if vemto is not, the result is null.
  std::vector<std::string> names;
  size_t p = 0;
  for (size_t q; (q = type.find('-', p)) != std::string::npos; p = q + 1) names.push_back(type.substr(p, q - p));
  names.push_back(type.substr(p));
  if (names.back() != "attrib") return nullptr;
  restore_fn fn = nullptr;
  restore_def* list = ATTRIB_subclasses;
  for (int i = static_cast<int>(names.size()) - 2; i >= 0; --i) {
    restore_def* d = list;
    while (d && names[i] != d->name()) d = d->next();
    if (!d) break;
    // A class registered without a restore function leaves the one found so far in place, and the
    // walk still goes on into its subclasses.
    if (d->restore()) fn = d->restore();
    list = d->subclasses();
  }
  return fn;
}

// What a topology record says about its entity.
struct topo_info {
  kernel_kind kind = K_NONE;
  int owner = -1;  // record index: the body (face, edge, vertex, lump via chain), face (loop), owner (coedge)
  int slot = -1;   // sub-shape slot (face, edge, vertex) or ordinal (loop)
  int edge = -1;   // coedge's edge
  int sense = 0;
  int sides = 0, cont = 0;
  // Record index of a body's transform, -1 for none.
  int transform = -1;
  int hide_seams = 0;
  // A body's geometry bytes, held from phase 1 until phase 2 moves them into read_shape_block.
  std::string block;
};

int record_index(ENTITY* encoded, int count) {
  // Pointers read from a record are encoded record indices, not addresses, and must not be
  // followed. -1 stands for no pointer and is let through; callers that need an owner check for it
  // themselves.
  int i = ptr_to_index(encoded);
  if (i < -1 || i >= count) savres(4);
  return i;
}

// Claims for a restored body: the entities made from its records.
class restore_claims : public graph_claims {
 public:
  // By sub-shape slot; a slot outside [0, record count) is never claimed.
  std::vector<FACE*> faces;
  std::vector<EDGE*> edges;
  std::vector<VERTEX*> vertices;
  // Lumps, shells and wires carry no slot in their records: they are claimed in the order in which
  // their records came.
  std::vector<LUMP*> lumps;
  std::vector<SHELL*> shells;
  std::vector<WIRE*> wires;
  loop_claims<LOOP*> loops;
  coedge_claims<COEDGE*> coedges;
  LUMP* lump(int i, ENTITY*) override { return i < (int)lumps.size() ? lumps[i] : nullptr; }
  SHELL* shell(int i, ENTITY*) override { return i < (int)shells.size() ? shells[i] : nullptr; }
  WIRE* wire(int i, EDGE*) override { return i < (int)wires.size() ? wires[i] : nullptr; }
  FACE* face(int i) override { return get(faces, i); }
  EDGE* edge(int i) override { return get(edges, i); }
  VERTEX* vertex(int i) override { return get(vertices, i); }
  // A slot for which the file had no edge record counts as hidden.
  int hidden(int i) override { return get(edges, i) ? 0 : 1; }
  LOOP* loop(FACE* f, int ordinal) override {
    auto it = loops.find({f, ordinal});
    return it == loops.end() ? nullptr : it->second;
  }
  COEDGE* coedge(ENTITY* owner, EDGE* e, REVBIT sense) override {
    auto it = coedges.find({owner, e, sense});
    return it == coedges.end() ? nullptr : it->second;
  }

 private:
  template <class T>
  static T* get(const std::vector<T*>& m, int i) {
    return i >= 0 && i < static_cast<int>(m.size()) ? m[i] : nullptr;
  }

 public:
  template <class T>
  static void put(std::vector<T*>& m, int slot, T* e, int limit) {
    // The limit bounds the resize below: a damaged slot of two billion in a file of ten records is
    // dropped instead of allocating for it. The entity then stays without a body, and restore_list
    // ends with error 5.
    if (slot < 0 || slot >= limit) return;
    if (slot >= static_cast<int>(m.size())) m.resize(slot + 1, nullptr);
    // When two records name the same slot, the later one takes it and the earlier one is left
    // unclaimed.
    m[slot] = e;
  }
};

// Entities made by one restore; those not bound to a body at the end go.
struct made_entities {
  // Holds topology entities and nothing else, since the destructor casts each to TOPOLOGY. Bodies,
  // transforms and attributes must stay out.
  std::vector<ENTITY*> topology;
  ~made_entities() {
    for (ENTITY* e : topology)
      if (!static_cast<TOPOLOGY*>(e)->owning_body()) entity_store::destroy(e);
  }
};

ENTITY* make_topology(kernel_kind k) {
  switch (k) {
    case K_LUMP:
      return new LUMP;
    case K_SHELL:
      return new SHELL;
    case K_FACE:
      return new FACE;
    case K_LOOP:
      return new LOOP;
    case K_COEDGE:
      return new COEDGE;
    case K_EDGE:
      return new EDGE;
    case K_VERTEX:
      return new VERTEX;
    case K_WIRE:
      return new WIRE;
    default:
      return nullptr;
  }
}

// Attributes hang on bodies, their topology, or attributes saved before
// them (so that chains end); no attribute points at a transform, which the
// body that holds it may free.
void check_attrib_refs(const std::vector<topo_info>& info, const std::vector<ENTITY*>& ents,
                       const std::vector<ATTRIB*>& attribs, const std::vector<int>& index,
                       const std::vector<int>& refs) {
  // attribs and index run in parallel: index[k] is the record that attribs[k] came from.
  int n = static_cast<int>(info.size());
  for (int r : refs)
    if (r < n && info[r].kind == K_TRANSFORM) savres(2);
  for (size_t k = 0; k < attribs.size(); ++k) {
    int owner = ptr_to_index(entity_store::pending_owner(attribs[k]));
    if (owner < 0 || owner >= n) continue;  // none, or refused when fixed
    if (info[owner].kind == K_TRANSFORM) savres(2);
    // An attribute in record 5 may hang on the one in record 3, but not on itself or on record 7.
    // Owner indices therefore fall along a chain, and no cycle can form. A K_NONE record without
    // an entity is an unknown attribute that was dropped.
    if (info[owner].kind == K_NONE && ents[owner] && owner >= index[k]) savres(2);
  }
}

void restore_list(record_reader& reader, bool text, ENTITY_LIST& out) {
  record_reader::header_info h;
  if (!reader.header(h)) raise_api_error(0);  // no more data
  if (!accepted_save_version(h.version)) savres(6);
  // NaN units fail here too, because the comparison is negated.
  if (h.records < 0 || h.top_count < 0 || h.top_count > h.records || !(h.units > 0)) savres(0);

  // Phase 1: an entity for every record, as the records are read. Indices
  // are checked against the record count the header gives, and the count
  // against the records found.
  int n = h.records;
  std::vector<ENTITY*> ents;
  std::vector<topo_info> info;
  made_entities made;
  // Transforms no body took go with the restore, however it ends.
  struct transform_guard {
    std::vector<ENTITY*>& ents;
    std::vector<topo_info>& info;
    ~transform_guard() {
      for (size_t i = 0; i < ents.size(); ++i)
        if (info[i].kind == K_TRANSFORM && ents[i]) entity_store::destroy(ents[i]);
    }
  } transforms{ents, info};
  std::vector<ATTRIB*> attribs;
  // Grows together with attribs, one index for each attribute.
  std::vector<int> attrib_index;  // the record of each of attribs
  std::vector<int> attrib_refs;   // the records attribute records point to
  option_header* lose_unknown = find_option("lose_unknown_entities_on_restore");
  restore_context ctx;
  // The context lives on this stack frame, so it is unset both after the loop and in the catch.
  set_restore_context(&ctx);
  stream_record record;
  try {
    for (int i = 0; reader.record(record); ++i) {
      // Refuses a record beyond the count in the header before anything is stored for it; the
      // opposite case, too few records, is caught after the loop.
      if (i >= n) savres(0);
      // ents and info grow in step, so one index serves both. The entry is null until an entity
      // exists, and stays null for a dropped unknown record.
      ents.push_back(nullptr);
      info.emplace_back();
      ctx.current = &record;
      // Field reading starts over at the first field of the new record.
      ctx.next = 0;
      kernel_kind k = kind_of(record.type);
      if (i < h.top_count && k != K_BODY) savres(2);  // the list's own entities are bodies
      // The reference is taken after info has grown, because growing may move its elements.
      topo_info& t = info[i];
      t.kind = k;
      switch (k) {
        case K_BODY:
          ents[i] = new BODY;
          t.transform = record_index(read_ptr(), n);
          t.hide_seams = read_int();
          {
            std::string check = read_string();
            t.block = take_block(record);
            // A block whose check differs ends the restore here, in phase 1, before phase 2 hands
            // any block to read_shape_block.
            if (check != block_check(t.block)) savres(5);
          }
          if (i >= h.top_count) savres(0);  // bodies are the list's own entities
          break;
        case K_TRANSFORM: {
          auto* tr = new TRANSFORM;
          // Stored before its fields are read, so that transform_guard frees it if restore_common
          // throws.
          ents[i] = tr;
          tr->restore_common();
          break;
        }
        case K_LUMP:
        case K_SHELL:
        case K_WIRE:
          t.owner = record_index(read_ptr(), n);
          break;
        case K_FACE:
          t.owner = record_index(read_ptr(), n);
          t.slot = read_int();
          t.sides = read_int();
          t.cont = read_int();
          break;
        case K_LOOP:
          t.owner = record_index(read_ptr(), n);
          t.slot = read_int();
          break;
        case K_COEDGE:
          t.owner = record_index(read_ptr(), n);
          t.edge = record_index(read_ptr(), n);
          t.sense = read_int();
          break;
        case K_EDGE:
        case K_VERTEX:
          t.owner = record_index(read_ptr(), n);
          t.slot = read_int();
          break;
        case K_NONE: {
          restore_fn fn = find_restore(record.type);
          // Pointers are collected just while an attribute's restore function runs, so attrib_refs
          // holds none from topology records.
          ctx.pointers = &attrib_refs;
          ENTITY* e = fn ? fn() : nullptr;
          ctx.pointers = nullptr;
          auto* a = dynamic_cast<ATTRIB*>(e);
          // A registered function may give something that is not an ATTRIB; it is destroyed and
          // the record treated as unknown.
          if (e && !a) {
            destroy_entity(e);
            e = nullptr;
          }
          // Unknown records are an error unless the option is on. With it on, the record keeps its
          // null entry, so the indices of the other records still hold.
          if (!a && !(lose_unknown && lose_unknown->on())) savres(3);
          ents[i] = a;
          if (a) attribs.push_back(a), attrib_index.push_back(i);
          break;
        }
      }
      if (k != K_BODY && k != K_TRANSFORM && k != K_NONE) {
        // Made after the switch, once the record's fields have been read, so a bad field leaves no
        // topology entity behind.
        ents[i] = make_topology(k);
        made.topology.push_back(ents[i]);
      }
    }
  } catch (...) {
    set_restore_context(nullptr);
    throw;
  }
  set_restore_context(nullptr);
  if (static_cast<int>(ents.size()) != n) savres(0);
  check_attrib_refs(info, ents, attribs, attrib_index, attrib_refs);

  // Phase 2: pointers, then each body bound to its shape.
  pointer_array array(ents.data(), n);
  // Filled for all records before any body is built, since a body's faces, edges and the rest may
  // lie anywhere in the list.
  std::unordered_map<int, restore_claims> claims;  // by body record
  // An owner of the wrong kind (or none) is malformed data.
  auto body_record = [&](int i, kernel_kind want) {
    // Also turns away the -1 that record_index lets through, so the index may be used on info and
    // ents without a further check.
    if (i < 0 || info[i].kind != want) savres(2);
    return i;
  };
  // Two steps, each checked: the shell's owner must be a lump, and that lump's owner a body.
  auto lump_body = [&](int lump) { return body_record(info[body_record(lump, K_LUMP)].owner, K_BODY); };
  for (int i = 0; i < n; ++i) {
    const topo_info& t = info[i];
    switch (t.kind) {
      case K_LUMP:
        claims[body_record(t.owner, K_BODY)].lumps.push_back(static_cast<LUMP*>(ents[i]));
        break;
      case K_SHELL:
        claims[lump_body(t.owner)].shells.push_back(static_cast<SHELL*>(ents[i]));
        break;
      case K_WIRE:
        claims[body_record(t.owner, K_BODY)].wires.push_back(static_cast<WIRE*>(ents[i]));
        break;
      case K_FACE:
        restore_claims::put(claims[body_record(t.owner, K_BODY)].faces, t.slot, static_cast<FACE*>(ents[i]), n);
        break;
      case K_EDGE:
        restore_claims::put(claims[body_record(t.owner, K_BODY)].edges, t.slot, static_cast<EDGE*>(ents[i]), n);
        break;
      case K_VERTEX:
        restore_claims::put(claims[body_record(t.owner, K_BODY)].vertices, t.slot, static_cast<VERTEX*>(ents[i]), n);
        break;
      case K_LOOP: {
        int face = body_record(t.owner, K_FACE);
        // The face's own owner may not have been checked yet, as its record can come later. A
        // wrong one merely files the loop under a useless key here; the face's turn in this same
        // loop then raises error 2 before any claims are used.
        claims[info[face].owner].loops[{static_cast<FACE*>(ents[face]), t.slot}] = static_cast<LOOP*>(ents[i]);
        break;
      }
      case K_COEDGE: {
        int owner = t.owner;
        if (owner < 0 || (info[owner].kind != K_LOOP && info[owner].kind != K_WIRE)) savres(2);
        int edge = body_record(t.edge, K_EDGE);
        // Checked while still an int, so that only the two real senses are cast to REVBIT.
        if (t.sense != FORWARD && t.sense != REVERSED) savres(2);
        // Filed under the body of the edge, which serves loop and wire owners alike without a walk
        // up from either.
        claims[info[edge].owner].coedges[{ents[owner], static_cast<EDGE*>(ents[edge]), static_cast<REVBIT>(t.sense)}] =
            static_cast<COEDGE*>(ents[i]);
        break;
      }
      default:
        break;
    }
  }
  for (ATTRIB* a : attribs) a->fix_pointers(array, SCAN_SAVE);
  for (int i = 0; i < n; ++i) {
    if (info[i].kind != K_BODY) continue;
    auto* body = static_cast<BODY*>(ents[i]);
    // The bytes are moved out, as nothing reads them again. The form follows the text flag,
    // matching save_list, which writes binary blocks whenever the list is not text.
    TopoDS_Shape shape = read_shape_block(std::move(info[i].block), !text);
    rep_of(body).hide_fresh_seams = info[i].hide_seams != 0;
    std::vector<ENTITY*> dropped;
    body_builder::build(body, shape, claims[i], dropped);
    if (int tr = info[i].transform; tr >= 0) {
      // A transform already given to an earlier body has a null entry, so a second body naming it
      // is refused and two bodies never share one.
      if (info[tr].kind != K_TRANSFORM || !ents[tr]) savres(2);
      body_builder::set_transform(body, static_cast<TRANSFORM*>(ents[tr]));
      // Clearing the entry also keeps transform_guard from destroying what the body now holds.
      ents[tr] = nullptr;  // the body has it now
    }
    for (int f = 0; f < n; ++f)
      if (info[f].kind == K_FACE && info[f].owner == i && static_cast<FACE*>(ents[f])->owning_body() == body)
        static_cast<FACE*>(ents[f])->set_sides(info[f].sides, info[f].cont);
  }
  // Every topology record must have found its sub-shape.
  for (ENTITY* e : made.topology)
    if (!static_cast<TOPOLOGY*>(e)->owning_body()) savres(5);
  // Attributes are attached after the last check in this function that can refuse the data, when
  // the bodies and topology they hang on are bound.
  for (ATTRIB* a : attribs) {
    attach_restored_attrib(a);
    if (!a->owner()) a->lose();  // an attribute of nothing
  }
  // Reached when the whole list has been restored, so a refused file leaves the earlier
  // information in place. An empty product in the header becomes an empty string here, not null.
  FileInfo fi;
  fi.set_product_id(h.product.c_str());
  fi.set_units(h.units);
  set_read_file_info(fi);
  // Phase 1 made sure that the first top_count records are bodies, so the caller gets them in the
  // order in which they were saved, and none of the entities below them.
  for (int i = 0; i < h.top_count; ++i)
    if (ents[i]) out.add(ents[i]);
}
}  // namespace

outcome api_restore_entity_list(FILE* file, bool text, ENTITY_LIST& list) {
  return api_call("api_restore_entity_list", bb_normal, [&] {
    if (!file) raise_api_error(0);
    g_binary_blocks = !text;
    record_reader reader(file, text);
    restore_list(reader, text, list);
  });
}

outcome api_restore_entity_list_file(BinaryFile* file, ENTITY_LIST& list) {
  return api_call("api_restore_entity_list_file", bb_normal, [&] {
    if (!file) raise_api_error(0);
    g_binary_blocks = true;
    record_reader reader(file);
    // The text flag is false to agree with save_list as api_save_entity_list_file calls it.
    restore_list(reader, false, list);
  });
}
