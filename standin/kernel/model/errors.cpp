// Error modules, outcome, the kernel exception and the message texts.
#include <cstring>
#include <map>

#include "standin/kernel/model/api_call.h"
#include "kernel/frame.h"
#include "kernel/messages.h"
#include "kernel/outcome.h"

// --- error_info and outcome ---------------------------------------------------

void error_info::remove() {
  // Deletes the object when the last reference goes, so a caller must not touch the info after
  // giving up its own reference.
  if (--refs_ <= 0) delete this;
}

// Takes a reference of its own, which the destructor gives back; a null info is allowed and means
// the number stands alone.
outcome::outcome(err_mess_type number, error_info* info) : number_(number), info_(info) {
  if (info_) info_->add();
}
// Goes through the main constructor so that the copy is counted too; a plain member copy would
// release the info once too often.
outcome::outcome(const outcome& o) : outcome(o.number_, o.info_) {}
outcome& outcome::operator=(const outcome& o) {
  if (this != &o) {
    // Adding comes before removing so that an info held by both sides never loses its last
    // reference on the way: a count of 2 goes to 3 and back to 2.
    if (o.info_) o.info_->add();
    if (info_) info_->remove();
    number_ = o.number_;
    info_ = o.info_;
  }
  return *this;
}
outcome::~outcome() {
  if (info_) info_->remove();
}

// Holds its own reference, so the info outlives the code that threw, up to the handler and any
// stored copy of the exception.
acis_exception::acis_exception(err_mess_type number, error_info* info) : number_(number), info_(info) {
  if (info_) info_->add();
}
acis_exception::acis_exception(const acis_exception& o) : acis_exception(o.number_, o.info_) {}
acis_exception::~acis_exception() {
  if (info_) info_->remove();
}
// The text is looked up at the time of the call, not of the throw, so it depends on the loader
// installed by then.
const char* acis_exception::what() const noexcept { return find_err_mess(number_); }

// Never returns; the temporary exception takes the reference to info.
void sys_error(err_mess_type number, error_info* info) { throw acis_exception(number, info); }

namespace {
// Owns one reference to the info set last, or is null.
error_info* g_error_info = nullptr;
}

void set_global_error_info(error_info* info) {
  // Add first: setting the same info again with a count of 1 would otherwise delete it and then
  // store the dead pointer.
  if (info) info->add();
  if (g_error_info) g_error_info->remove();
  g_error_info = info;
}
// Adds no reference for the caller, who must add one to keep the info past the next
// set_global_error_info().
error_info* get_global_error_info() { return g_error_info; }

// --- modules ---------------------------------------------------------------

message_module::message_module(const char* name, int base, const char* const* texts, int count)
    : name_(name), base_(base), texts_(texts), count_(count) {}

namespace {
// An error number is the module's base plus the position in its table: 1005 is "division by zero".
// Add new texts at the end, since inserting one renumbers all that follow.
const char* const errorbase_texts[] = {"unknown system error",
                                       "arithmetic error",
                                       "access violation",
                                       "invalid argument",
                                       "floating point error",
                                       "division by zero",
                                       "overflow",
                                       "underflow",
                                       "invalid operation",
                                       "inexact result",
                                       "stack fault",
                                       "illegal instruction",
                                       "user break",
                                       "termination request",
                                       "abort request",
                                       "signal",
                                       "assertion failed",
                                       "bad cast",
                                       "bad type",
                                       "not implemented",
                                       "bad index",
                                       "null pointer",
                                       "bad state",
                                       "bad handle",
                                       "out of range",
                                       "internal error",
                                       "corrupt data",
                                       "bad file",
                                       "timeout",
                                       "busy",
                                       "unsupported",
                                       "bad version",
                                       "bad configuration",
                                       "unrecoverable error"};
const char* const mmgr_texts[] = {"out of memory"};
const char* const rtchecks_texts[] = {"run-time check failed", "bad pointer", "bad size", "stack limit passed"};
const char* const kernapi_texts[] = {"cannot open the file, or no more data", "null entity argument",
                                     "invalid argument", "entity is not a body", "operation not supported"};
// With base 1400, position 6 makes 1406 the number for an unsupported save version.
const char* const savres_texts[] = {
    "bad save stream header",   "unexpected end of the save stream",     "malformed field in the save stream",
    "unknown record type",      "bad entity pointer in the save stream", "save stream does not match its geometry",
    "unsupported save version", "write to the save stream failed",       "field access outside a save or restore"};
const char* const topology_texts[] = {"null body",
                                      "entity is not a body",
                                      "size must be positive",
                                      "entity cannot be deleted on its own",
                                      "not a wire body",
                                      "face is not planar",
                                      "no such option",
                                      "not supported by this kernel",
                                      "transform is not uniform",
                                      "body has no such entity",
                                      "entity cannot be deep-copied"};
const char* const geometry_texts[] = {"geometric operation failed", "operation gave an invalid body",
                                      "modelling library error",
                                      "curve needs more facet points than allowed"};

const char* const tolmod_texts[] = {"tolerant modelling failed", "tolerance too large", "tolerant vertex failed",
                                    "tolerant edge failed", "edge cannot be made tolerant"};
const char* const ewire_texts[] = {"no edges given", "null edge", "edge given twice", "edges are not connected",
                                   "edge belongs to a larger body", "the edges do not form a wire"};

// N is deduced from the array, so the count follows the table when texts are added.
template <int N>
message_module make(const char* name, int base, const char* const (&texts)[N]) {
  return message_module(name, base, texts, N);
}
// Bases lie 100 apart, so a table can hold at most 100 texts before its numbers run into the next
// module's range.
message_module g_errorbase = make("baseutil/errorsys", 1000, errorbase_texts);
message_module g_mmgr = make("baseutil/mmgr", 1100, mmgr_texts);
message_module g_rtchecks = make("baseutil/rtchecks", 1200, rtchecks_texts);
message_module g_kernapi = make("kernel/kernapi/api", 1300, kernapi_texts);
message_module g_savres = make("kernel/kerndata/savres", 1400, savres_texts);
message_module g_topology = make("kernel/kerndata/top", 1500, topology_texts);
message_module g_geometry = make("intersct/sg_husk/utils", 1600, geometry_texts);
message_module g_tolmod = make("kernel/kerndata/tolmod", 1700, tolmod_texts);
message_module g_ewire = make("constrct/kernwire/ewire", 1800, ewire_texts);
// find_err_mess() searches only this list: the numbers of a module left out of it come back as
// "unknown error".
message_module* const g_modules[] = {&g_errorbase, &g_mmgr,     &g_rtchecks, &g_kernapi, &g_savres,
                                     &g_topology,  &g_geometry, &g_tolmod,   &g_ewire};

// Texts handed out by the loader, by error number, until it is replaced.
struct loaded_texts {
  // The loader that supplied the texts, not owned; init(), deinit() and the loader's destructor
  // keep it equal to g_loader.
  message_loader* loader = nullptr;
  // A null text is kept as well: it records that the loader had nothing for that number. The
  // module is stored to recover the name and index that unload() needs.
  std::map<err_mess_type, std::pair<const message_module*, char*>> texts;
  // Must run while loader still points to the one that supplied the texts; with a null loader the
  // entries are just dropped.
  void give_back() {
    for (auto& [number, entry] : texts)
      if (loader && entry.second)
        loader->unload(entry.first->module_name(), number - entry.first->base(), &entry.second);
    texts.clear();
  }
  // Drops the entries without calling unload(); handing texts back is left to give_back().
  ~loaded_texts() { texts.clear(); }
};
loaded_texts g_loaded;
message_loader* g_loader = nullptr;
}  // namespace

message_module& get_baseutil_errorbase_errmod() { return g_errorbase; }
message_module& get_baseutil_mmgr_errmod() { return g_mmgr; }
message_module& get_kernel_api_errmod() { return g_kernapi; }
message_module& get_baseutil_rtchecks_errmod() { return g_rtchecks; }
message_module& get_kernel_savres_errmod() { return g_savres; }
message_module& get_kernel_topology_errmod() { return g_topology; }
message_module& get_kernel_geometry_errmod() { return g_geometry; }
message_module& get_kernel_tolmod_errmod() { return g_tolmod; }
message_module& get_constrct_ewire_errmod() { return g_ewire; }

// Finds the module whose range holds the number, then prefers the loader's text to the built-in
// one. For 1603, the topology module gives 103, past its 11 texts, and the geometry module gives
// 3, its last text. A loader's text stays valid only until that loader is replaced or removed.
const char* find_err_mess(err_mess_type number) {
  if (number == 0) return "no error";
  for (const message_module* m : g_modules) {
    int i = number - m->base();
    // A negative index means the module's base lies above the number; one past the count falls in
    // the gap after its texts, as 1250 does.
    if (i < 0 || i >= m->count()) continue;
    if (g_loader) {
      // The loader is asked once per number; later calls use the stored answer, even a null one.
      auto it = g_loaded.texts.find(number);
      if (it == g_loaded.texts.end()) {
        char* text = nullptr;
        g_loader->load(m->module_name(), i, &text);
        g_loader->load_completed(m->module_name());
        it = g_loaded.texts.emplace(number, std::make_pair(m, text)).first;
      }
      // With no text from the loader, the built-in one below is used.
      if (it->second.second) return it->second.second;
    }
    return m->text(i);
  }
  return "unknown error";
}

// --- message loader ---------------------------------------------------------

message_loader::message_loader() = default;
// Only clears the entries, so a derived loader that has to free its texts must call deinit() while
// its own part still exists.
message_loader::~message_loader() {
  // The derived part is gone: texts can no longer be given back through it.
  if (g_loader == this) {
    g_loaded.texts.clear();
    g_loaded.loader = nullptr;
    g_loader = nullptr;
  }
}

void message_loader::init() {
  note_call("message_loader::init");
  // Installing the current loader again keeps the texts already handed out.
  if (g_loader == this) return;
  // Must come before the switch, or the old loader's texts would be unloaded through the new one.
  g_loaded.give_back();
  g_loader = this;
  g_loaded.loader = this;
}

void message_loader::deinit() {
  // A loader that has been replaced got its texts back in init(), and the newer one must stay
  // installed.
  if (g_loader != this) return;
  // Needs g_loaded.loader still set, since give_back() skips unload() without it.
  g_loaded.give_back();
  g_loader = nullptr;
  g_loaded.loader = nullptr;
}

message_loader* get_message_loader() { return g_loader; }
