// Restoring entity lists: the records are read and checked in one pass,
// attribute records made through the restore_def registry; then pointers are
// fixed and each body gets its shape. A body whose topology no attribute
// refers to makes its graph from the shape on first use (the records only
// tell which edges it shows and its faces' sides); the others bind the
// entities of their records to their sub-shapes at once.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/api.h"
#include "standin/kernel/save/save_stream.h"
#include "standin/kernel/save/shape_block.h"

void attach_restored_attrib(ATTRIB* a);  // attrib.cpp

namespace {
[[noreturn]] void savres(int code) { sys_error(get_kernel_savres_errmod().message_code(code)); }
}  // namespace

namespace {
enum kernel_kind { K_NONE, K_BODY, K_LUMP, K_SHELL, K_FACE, K_LOOP, K_COEDGE, K_EDGE, K_VERTEX, K_WIRE, K_TRANSFORM };

kernel_kind kind_of(const std::string& type) {
  static const std::pair<const char*, kernel_kind> kinds[] = {
      {"coedge", K_COEDGE}, {"edge", K_EDGE}, {"vertex", K_VERTEX}, {"face", K_FACE}, {"loop", K_LOOP},
      {"body", K_BODY},     {"lump", K_LUMP}, {"shell", K_SHELL},   {"wire", K_WIRE}, {"transform", K_TRANSFORM}};
  // Attribute types end in "attrib"; the kernel's own names have no '-'.
  if (type.size() > 9 || type.find('-') != std::string::npos) return K_NONE;
  for (const auto& [name, kind] : kinds)
    if (type == name) return kind;
  return K_NONE;
}

// The registered class for a composed attribute type ("color-vemto-attrib"):
// the most derived name the registry knows.
restore_fn find_restore(const std::string& type) {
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
  int transform = -1;
  int hide_seams = 0;
  std::string block;
};

int record_index(ENTITY* encoded, int count) {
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
    if (slot < 0 || slot >= limit) return;
    if (slot >= static_cast<int>(m.size())) m.resize(slot + 1, nullptr);
    m[slot] = e;
  }
};

// Entities made by one restore; those not bound to a body at the end go.
struct made_entities {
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
  int n = static_cast<int>(info.size());
  for (int r : refs)
    if (r < n && info[r].kind == K_TRANSFORM) savres(2);
  for (size_t k = 0; k < attribs.size(); ++k) {
    int owner = ptr_to_index(entity_store::pending_owner(attribs[k]));
    if (owner < 0 || owner >= n) continue;  // none, or refused when fixed
    if (info[owner].kind == K_TRANSFORM) savres(2);
    if (info[owner].kind == K_NONE && ents[owner] && owner >= index[k]) savres(2);
  }
}

void restore_list(record_reader& reader, bool text, ENTITY_LIST& out) {
  record_reader::header_info h;
  if (!reader.header(h)) raise_api_error(0);  // no more data
  if (!accepted_save_version(h.version)) savres(6);
  if (h.records < 0 || h.top_count < 0 || h.top_count > h.records || !(h.units > 0)) savres(0);

  // Phase 1: an entity for every record, as the records are read. Indices
  // are checked against the record count the header gives, and the count
  // against the records found.
  int n = h.records;
  std::vector<ENTITY*> ents;
  std::vector<topo_info> info;
  // Room for the records the header announces, within a bound, as a damaged
  // header may announce any number.
  ents.reserve(std::min(n, 1 << 18));
  info.reserve(std::min(n, 1 << 18));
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
  std::vector<int> attrib_index;  // the record of each of attribs
  std::vector<int> attrib_refs;   // the records attribute records point to
  option_header* lose_unknown = find_option("lose_unknown_entities_on_restore");
  restore_context ctx;
  set_restore_context(&ctx);
  stream_record record;
  std::string last_type;
  kernel_kind last_kind = K_NONE;
  try {
    // The kernel's own topology records are read field by field; the
    // others whole, for their entities' restore_common.
    stream_field f;
    auto field = [&](stream_field::kind_t want) -> const stream_field& {
      if (!reader.next(f) || f.kind != want) savres(2);
      return f;
    };
    auto pointer = [&] {
      long long v = field(stream_field::POINTER).i;
      if (v < -1 || v >= n) savres(4);
      return static_cast<int>(v);
    };
    auto integer = [&] {
      long long v = field(stream_field::INT).i;
      if (v < INT32_MIN || v > INT32_MAX) savres(2);
      return static_cast<int>(v);
    };
    for (int i = 0; reader.begin(record.type); ++i) {
      if (i >= n) savres(0);
      ents.push_back(nullptr);
      info.emplace_back();
      // Runs of records share a type.
      if (record.type != last_type) last_type = record.type, last_kind = kind_of(record.type);
      kernel_kind k = last_kind;
      if (i < h.top_count && k != K_BODY) savres(2);  // the list's own entities are bodies
      topo_info& t = info[i];
      t.kind = k;
      if (k != K_BODY && k != K_TRANSFORM && k != K_NONE) {
        t.owner = pointer();
        switch (k) {
          case K_FACE:
            t.slot = integer();
            t.sides = integer();
            t.cont = integer();
            break;
          case K_LOOP:
          case K_EDGE:
          case K_VERTEX:
            t.slot = integer();
            break;
          case K_COEDGE:
            t.edge = pointer();
            t.sense = integer();
            break;
          default:
            break;
        }
        while (reader.next(f)) {
        }
        reader.end_fields();
        continue;
      }
      reader.rest(record);
      ctx.current = &record;
      ctx.next = 0;
      switch (k) {
        case K_BODY:
          ents[i] = new BODY;
          t.transform = record_index(read_ptr(), n);
          t.hide_seams = read_int();
          {
            std::string check = read_string();
            t.block = take_block(record);
            if (!block_check_matches(check, t.block)) savres(5);
          }
          if (i >= h.top_count) savres(0);  // bodies are the list's own entities
          break;
        case K_TRANSFORM: {
          auto* tr = new TRANSFORM;
          ents[i] = tr;
          tr->restore_common();
          break;
        }
        case K_NONE: {
          restore_fn fn = find_restore(record.type);
          ctx.pointers = &attrib_refs;
          ENTITY* e = fn ? fn() : nullptr;
          ctx.pointers = nullptr;
          auto* a = dynamic_cast<ATTRIB*>(e);
          if (e && !a) {
            destroy_entity(e);
            e = nullptr;
          }
          if (!a && !(lose_unknown && lose_unknown->on())) savres(3);
          ents[i] = a;
          if (a) attribs.push_back(a), attrib_index.push_back(i);
          break;
        }
        default:
          break;
      }
    }
  } catch (...) {
    set_restore_context(nullptr);
    throw;
  }
  set_restore_context(nullptr);
  if (static_cast<int>(ents.size()) != n) savres(0);
  check_attrib_refs(info, ents, attribs, attrib_index, attrib_refs);

  // Phase 2: the body of each topology record, the kinds of owners checked
  // on the way (an owner of the wrong kind, or none, is malformed data).
  std::vector<int> body_of(n, -1);
  auto owner = [&](int i, kernel_kind want) {
    if (i < 0 || info[i].kind != want) savres(2);
    return i;
  };
  for (int i = 0; i < n; ++i) {
    const topo_info& t = info[i];
    switch (t.kind) {
      case K_LUMP:
      case K_WIRE:
      case K_FACE:
      case K_EDGE:
      case K_VERTEX:
        body_of[i] = owner(t.owner, K_BODY);
        break;
      case K_SHELL:
        body_of[i] = owner(info[owner(t.owner, K_LUMP)].owner, K_BODY);
        break;
      case K_LOOP:
        body_of[i] = owner(info[owner(t.owner, K_FACE)].owner, K_BODY);
        break;
      case K_COEDGE:
        if (t.owner < 0 || (info[t.owner].kind != K_LOOP && info[t.owner].kind != K_WIRE)) savres(2);
        if (t.sense != FORWARD && t.sense != REVERSED) savres(2);
        body_of[i] = owner(info[owner(t.edge, K_EDGE)].owner, K_BODY);
        break;
      default:
        break;
    }
  }
  // Bodies whose topology an attribute refers to get their records'
  // entities now; the others make their graphs on first use.
  std::vector<char> eager(n, 0);
  for (int r : attrib_refs)
    if (r < n && body_of[r] >= 0) eager[body_of[r]] = 1;
  for (int i = 0; i < n; ++i)
    if (body_of[i] >= 0 && eager[body_of[i]]) {
      ents[i] = make_topology(info[i].kind);
      made.topology.push_back(ents[i]);
    }
  pointer_array array(ents.data(), n);
  for (ATTRIB* a : attribs) a->fix_pointers(array, SCAN_SAVE);

  std::unordered_map<int, restore_claims> claims;    // eager bodies, by body record
  std::unordered_map<int, pending_graph> pending;    // the others
  pending_graph* last_pending = nullptr;  // the body of the run of records before
  int last_pending_body = -1;
  for (int i = 0; i < n; ++i) {
    const topo_info& t = info[i];
    int b = body_of[i];
    if (b < 0) continue;
    if (!eager[b]) {
      if (b != last_pending_body) last_pending = &pending[b], last_pending_body = b;
      pending_graph& p = *last_pending;
      if (t.kind == K_EDGE && t.slot >= 0 && t.slot < n) {
        if (t.slot >= static_cast<int>(p.edges.size())) p.edges.resize(t.slot + 1, 0);
        p.edges[t.slot] = 1;
      }
      if (t.kind == K_FACE && t.slot >= 0 && (t.sides != SINGLE_SIDED || t.cont != BOTH_OUTSIDE))
        p.sides.push_back({t.slot, t.sides, t.cont});
      continue;
    }
    restore_claims& c = claims[b];
    switch (t.kind) {
      case K_LUMP:
        c.lumps.push_back(static_cast<LUMP*>(ents[i]));
        break;
      case K_SHELL:
        c.shells.push_back(static_cast<SHELL*>(ents[i]));
        break;
      case K_WIRE:
        c.wires.push_back(static_cast<WIRE*>(ents[i]));
        break;
      case K_FACE:
        restore_claims::put(c.faces, t.slot, static_cast<FACE*>(ents[i]), n);
        break;
      case K_EDGE:
        restore_claims::put(c.edges, t.slot, static_cast<EDGE*>(ents[i]), n);
        break;
      case K_VERTEX:
        restore_claims::put(c.vertices, t.slot, static_cast<VERTEX*>(ents[i]), n);
        break;
      case K_LOOP:
        c.loops[{static_cast<FACE*>(ents[t.owner]), t.slot}] = static_cast<LOOP*>(ents[i]);
        break;
      case K_COEDGE:
        c.coedges[{ents[t.owner], static_cast<EDGE*>(ents[t.edge]), static_cast<REVBIT>(t.sense)}] =
            static_cast<COEDGE*>(ents[i]);
        break;
      default:
        break;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (info[i].kind != K_BODY) continue;
    auto* body = static_cast<BODY*>(ents[i]);
    TopoDS_Shape shape = read_shape_block(std::move(info[i].block), !text);
    rep_of(body).hide_fresh_seams = info[i].hide_seams != 0;
    if (eager[i]) {
      std::vector<ENTITY*> dropped;
      body_builder::build(body, shape, claims[i], dropped);
    } else {
      auto it = pending.find(i);
      body_builder::defer(body, shape,
                          std::make_unique<pending_graph>(it == pending.end() ? pending_graph() : std::move(it->second)));
    }
    if (int tr = info[i].transform; tr >= 0) {
      if (info[tr].kind != K_TRANSFORM || !ents[tr]) savres(2);
      body_builder::set_transform(body, static_cast<TRANSFORM*>(ents[tr]));
      ents[tr] = nullptr;  // the body has it now
    }
  }
  for (int f = 0; f < n; ++f)
    if (info[f].kind == K_FACE && ents[f] && static_cast<FACE*>(ents[f])->owning_body())
      static_cast<FACE*>(ents[f])->set_sides(info[f].sides, info[f].cont);
  // Every topology record of an eager body must have found its sub-shape.
  for (ENTITY* e : made.topology)
    if (!static_cast<TOPOLOGY*>(e)->owning_body()) savres(5);
  for (ATTRIB* a : attribs) {
    attach_restored_attrib(a);
    if (!a->owner()) a->lose();  // an attribute of nothing
  }
  FileInfo fi;
  fi.set_product_id(h.product.c_str());
  fi.set_units(h.units);
  set_read_file_info(fi);
  for (int i = 0; i < h.top_count; ++i)
    if (ents[i]) out.add(ents[i]);
}
}  // namespace

outcome api_restore_entity_list(FILE* file, bool text, ENTITY_LIST& list) {
  return api_call("api_restore_entity_list", bb_normal, [&] {
    if (!file) raise_api_error(0);
    record_reader reader(file, text);
    restore_list(reader, text, list);
  });
}

outcome api_restore_entity_list_file(BinaryFile* file, ENTITY_LIST& list) {
  return api_call("api_restore_entity_list_file", bb_normal, [&] {
    if (!file) raise_api_error(0);
    record_reader reader(file);
    restore_list(reader, false, list);
  });
}

// --- graphs made on first use -------------------------------------------------------

namespace {
// The edges a restored body shows are those its saved graph had.
class pending_claims : public graph_claims {
 public:
  explicit pending_claims(const pending_graph& p) : p_(p) {}
  int hidden(int i) override { return i >= 0 && i < static_cast<int>(p_.edges.size()) && p_.edges[i] ? 0 : 1; }

 private:
  const pending_graph& p_;
};
}  // namespace

void body_builder::defer(BODY* body, const TopoDS_Shape& shape, std::unique_ptr<pending_graph> pending) {
  body->rep_->shape = shape;
  body->rep_->pending = std::move(pending);
  body->unbound_ = true;
}

void BODY::bind_graph() const {
  unbound_ = false;
  std::unique_ptr<pending_graph> p = std::move(rep_->pending);
  if (!p) return;
  auto* self = const_cast<BODY*>(this);
  TopoDS_Shape shape = rep_->shape;
  pending_claims claims(*p);
  std::vector<ENTITY*> dropped;
  try {
    body_builder::build(self, shape, claims, dropped);
    for (const auto& s : p->sides)
      if (s.slot < static_cast<int>(rep_->faces.size())) rep_->faces[s.slot]->set_sides(s.sides, s.cont);
  } catch (...) {
    // The shape was checked when it was read; should the walk still fail,
    // the body is left empty rather than with half a graph.
    graph_claims none;
    std::vector<ENTITY*> made;
    body_builder::build(self, TopoDS_Shape(), none, made);
    for (ENTITY* e : made) entity_store::destroy(e);
  }
}
