// Save and restore of kernel entities through files and host callbacks.
#include "solidbridge/modlintf_save.h"

#include <algorithm>
#include <new>
#include <span>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "host/dbmodeler.h"
#include "kernel/api.h"
#include "solidbridge/darray.h"
#include "solidbridge/modldelete.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlreport.h"
#include "solidbridge/readerwriter.h"
#include "solidbridge/replacefile.h"
#include "solidbridge/sweepmarks.h"
#include "win/crtfile.h"

namespace {

using modlintf::kSourceFile;

// --- the options a save or restore pushes ----------------------------------

enum SaveOption { kSaveOldSab, kSaveEntityCount, kSaveUnknownSubtypeAsApprox, kBinaryFormat, kBinaryReadFormat };
// Indexed by SaveOption, so the names must stay in the order of the enumerators.
constexpr const char* kOptionNames[] = {"save_old_sab", "save_entity_count", "save_unknown_subtype_as_approx",
                                        "binary_format", "binary_read_format"};
constexpr int kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];

// Looked up once per process; null when the kernel lacks the option.
option_header* saveOption(SaveOption which) {
  // A separate flag records that the lookup was made, so an option the kernel lacks is remembered
  // as null and not searched for again.
  static option_header* found[kOptionCount];
  static bool looked[kOptionCount];
  if (!looked[which]) {
    found[which] = find_option(kOptionNames[which]);
    looked[which] = true;
  }
  return found[which];
}

struct OptionPush {
  SaveOption option;
  int value;
};
// Holds views, not copies, so the arrays must outlive the plan. Each pushed option must appear
// exactly once among the pops, and nothing checks this when a list is edited.
struct OptionPlan {
  std::span<const OptionPush> pushes;
  std::span<const SaveOption> pops;  // the order they are popped in
};

constexpr OptionPush kFileSavePushes[] = {{kSaveOldSab, 0},
                                          {kSaveEntityCount, 1},
                                          {kSaveUnknownSubtypeAsApprox, 1},
                                          {kBinaryFormat, 4},
                                          {kBinaryReadFormat, 4}};
constexpr SaveOption kFileSavePops[] = {kSaveEntityCount, kSaveOldSab, kSaveUnknownSubtypeAsApprox, kBinaryFormat,
                                        kBinaryReadFormat};
// Differs from the file plan in its pushed values only by turning the entity count off.
constexpr OptionPush kCallbackSavePushes[] = {{kSaveOldSab, 0},
                                              {kSaveEntityCount, 0},
                                              {kSaveUnknownSubtypeAsApprox, 1},
                                              {kBinaryFormat, 4},
                                              {kBinaryReadFormat, 4}};
constexpr SaveOption kCallbackSavePops[] = {kSaveOldSab, kSaveEntityCount, kSaveUnknownSubtypeAsApprox, kBinaryFormat,
                                            kBinaryReadFormat};
constexpr OptionPush kRestorePushes[] = {{kBinaryFormat, 4}, {kBinaryReadFormat, 4}};
constexpr SaveOption kRestorePops[] = {kBinaryFormat, kBinaryReadFormat};

constexpr OptionPlan kFileSave{kFileSavePushes, kFileSavePops};
constexpr OptionPlan kCallbackSave{kCallbackSavePushes, kCallbackSavePops};
constexpr OptionPlan kRestore{kRestorePushes, kRestorePops};

// Pushes a plan's options for its lifetime.
class PushedOptions {
 public:
  // Options the kernel lacks are skipped. The destructor asks the same cached lookup and skips the
  // same ones, so pushes and pops stay balanced.
  explicit PushedOptions(const OptionPlan& plan) : mPlan(plan) {
    for (const OptionPush& p : mPlan.pushes)
      if (option_header* o = saveOption(p.option)) o->push(p.value);
  }
  ~PushedOptions() {
    for (SaveOption s : mPlan.pops)
      if (option_header* o = saveOption(s)) o->pop();
  }
  PushedOptions(const PushedOptions&) = delete;
  PushedOptions& operator=(const PushedOptions&) = delete;

 private:
  // A reference, so the plan must outlive this object; the plans used here are constants at
  // namespace scope.
  const OptionPlan& mPlan;
};

// Turns the saved date off for its lifetime, unless the caller keeps it.
class TimestampOff {
 public:
  // Sets a process-wide option directly instead of pushing it, and the end of the lifetime sets it
  // to 1, not to the value found at the start. With keep, neither end touches it.
  explicit TimestampOff(bool keep) : mKeep(keep) {
    if (!mKeep) api_set_int_option("save_timestamp", 0);
  }
  ~TimestampOff() {
    if (!mKeep) api_set_int_option("save_timestamp", 1);
  }
  TimestampOff(const TimestampOff&) = delete;
  TimestampOff& operator=(const TimestampOff&) = delete;

 private:
  bool mKeep;
};

// --- entity lists -------------------------------------------------------------

ENTITY_LIST entityList(const Darray& entities) {
  ENTITY_LIST list;
  const int n = entities.count();
  for (int i = 0; i < n; ++i) list.add(static_cast<ENTITY*>(entities[i]));
  return list;
}

void deleteAll(const ENTITY_LIST& list) {
  // Rewinds the list's own cursor, which an earlier walk may have left at the end.
  list.init();
  while (ENTITY* e = list.next()) modelerDeleteEntity(e);
}

// Appends restored entities to the host's array, each body with its
// transform applied and none attached.
Vorn::ErrorStatus handOut(const ENTITY_LIST& list, Darray& entities) {
  // Room for everything is reserved before the first append, so running out of memory adds nothing
  // and the restored entities are deleted. Three held and five restored ask for 8; a capacity of
  // 20 stays at 20, so the array does not shrink.
  const int wanted = entities.length() + list.iteration_count();
  if (!entities.setCapacity(std::max(wanted, entities.capacity()))) {
    deleteAll(list);
    return Vorn::eOutOfMemory;
  }
  list.init();
  while (ENTITY* e = list.next()) {
    // A transform that cannot be applied is reported, but the body is still handed out and the
    // restore still succeeds.
    if (e->identity(0) == BODY_TYPE && static_cast<BODY*>(e)->transform()) {
      outcome applied = api_change_body_trans(static_cast<BODY*>(e), nullptr, false);
      modelerReportOutcome(applied, nullptr, true, kSourceFile, __LINE__);
    }
    entities.append(e);
  }
  return Vorn::eOK;
}

// Asks whether the modeler is started and does not start it, unlike the save version check.
bool setRestoreOption(const char* name, bool on) {
  if (!QVR_MODELER::is_started()) return false;
  return api_set_int_option(name, on ? 1 : 0).ok();
}

}  // namespace

// --- file information and versions ---------------------------------------------

void setSatFileInfo(OvDbDatabase* database) {
  // The working database is only a fallback. If there is none either, database stays null and the
  // units below become 1.
  if (!database) {
    if (OvDbHostApplicationServices* services = ovdbHostApplicationServices()) database = services->workingDatabase();
  }
  FileInfo info;
  info.set_units(database && database->measurement() == OvDb::kEnglish ? 25.4 : 1.0);
  info.set_product_id("Orvane Tessaro");
  api_set_file_info(FileInfoProductId | FileInfoUnits, info);
}

// Finds out whether the kernel takes a version by setting it and then putting the former one back.
// For 217 it tries (21, 7). Zero is accepted and other values below 15 are refused without trying.
int modelerCheckSaveVersion(int n) {
  modelerStart();
  if (n == 0) return 1;
  if (n < 15) return 0;
  int major = 0, minor = 0;
  api_get_save_version(major, minor);
  const bool accepted = api_save_version(n / 10, n % 10).ok();
  api_save_version(major, minor);
  return accepted ? 1 : 0;
}

// The check has already put the former version back, so the version must be set again here. Zero
// becomes (0, -1).
int modelerSetSaveVersion(int n) {
  if (!modelerCheckSaveVersion(n)) return 0;
  outcome set = n == 0 ? api_save_version(0, -1) : api_save_version(n / 10, n % 10);
  return set.ok() ? 1 : 0;
}

// Both settings stay in force after the call. While a save plan is active, its pushed value of 1
// for unknown subtypes stands in place of the one set here.
int modelerSaveAcis15(int on) {
  api_save_version(1, on ? 5 : 6);
  api_set_int_option("save_unknown_subtype_as_approx", on ? 1 : 0);
  return 0;
}

bool modelerSetIgnoreForeignEntitiesOnRestore(bool on) {
  return setRestoreOption("ignore_foreign_entities_on_restore", on);
}

bool modelerSetLoseUnknownEntitiesOnRestore(bool on) {
  return setRestoreOption("lose_unknown_entities_on_restore", on);
}

// --- save ------------------------------------------------------------------------

void approximateForSaveVersion(ENTITY_LIST& list) {
  int major = 0, minor = 0;
  api_get_save_version(major, minor);
  const int runningMajor = Yvk::get_major_version(), runningMinor = Yvk::get_minor_version();
  // Nothing is changed when the save version equals or exceeds the running one. Major numbers
  // decide first, and minor ones only when the majors are equal.
  if (major > runningMajor || (major == runningMajor && minor >= runningMinor)) return;
  list.init();
  while (ENTITY* e = list.next()) {
    // Acts on the listed entities themselves, not on copies, and the marks go before the
    // approximation looks at the entity. Version (21, 7) is passed on as 2107.
    removeSweepEndcapFaceAttribs(e);
    QVR_APPROX_BODY approx(e);
    approx.set_approx_for_sat_version(major * 100 + minor);
    approx.approx();
  }
}

Vorn::ErrorStatus saveEntityList(BinaryFile* fileInterface, FILE* file, int text, ENTITY_LIST& list) {
  {
    // The bracket covers only the approximation; it is closed before the write starts.
    QVR_HISTORY::NOP_Operator nop;
    nop.nop_begin();
    approximateForSaveVersion(list);
    nop.nop_end();
  }
  // A given fileInterface takes precedence, and then file and text are not used.
  outcome saved =
      fileInterface ? api_save_entity_list_file(fileInterface, list) : api_save_entity_list(file, text != 0, list);
  return modelerReportOutcome(saved, nullptr, true, kSourceFile, __LINE__) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus modelerSaveEntities(const WCHAR* file, int text, const Darray& entities, bool keepTimestamp,
                                      OvDbDatabase* database) {
  if (!file) return Vorn::eInvalidInput;
  try {
    // Declared first so that the date option is set back on each way out, including a failed open
    // or an allocation failure.
    TimestampOff timestamp(keepTimestamp);
    ENTITY_LIST list = entityList(entities);
    ReplacingFile out;
    if (!out.open(file, text != 0)) return Vorn::eFileAccessErr;
    setSatFileInfo(database);
    Vorn::ErrorStatus status;
    {
      PushedOptions options(kFileSave);
      status = saveEntityList(nullptr, out.stream(), text, list);
      // The close is tested first, so the stream is closed even after a failed save. A kernel
      // failure keeps its own status, and a failed close matters only when the save had succeeded.
      if (!out.close() && status == Vorn::eOK) status = Vorn::eFileAccessErr;
    }
    // Reached after the options have been popped. Only a save that was written and closed in full
    // is allowed to replace the target.
    if (status == Vorn::eOK && !out.commit()) status = Vorn::eFileAccessErr;
    return status;
  } catch (const std::bad_alloc&) {
    return Vorn::eOutOfMemory;
  }
}

Vorn::ErrorStatus modelerSaveEntities(void (*write)(const void* data, int length), int, const Darray& entities,
                                      OvDbDatabase* database) {
  if (!write) return Vorn::eInvalidInput;
  try {
    ENTITY_LIST list = entityList(entities);
    // Only the write callback is supplied, so this stream can neither read nor seek. No
    // TimestampOff is used on this path, so the date option keeps its current value.
    ReaderWriter stream(nullptr, write, nullptr, nullptr);
    setSatFileInfo(database);
    PushedOptions options(kCallbackSave);
    return saveEntityList(&stream, nullptr, 0, list);
  } catch (const std::bad_alloc&) {
    return Vorn::eOutOfMemory;
  }
}

// --- restore ---------------------------------------------------------------------

Vorn::ErrorStatus modelerRestoreEntities(const WCHAR* file, int text, Darray& entities) {
  if (!file) return Vorn::eInvalidInput;
  FILE* in = _wfopen(file, text ? u"r" : u"rb");
  if (!in) return Vorn::eFileAccessErr;
  ENTITY_LIST list;
  outcome result;
  {
    // The block ends before the entities are handed out, so the pushed formats apply only while
    // reading.
    PushedOptions options(kRestore);
    result = api_restore_entity_list(in, text != 0, list);
    if (result.ok()) {
      // Further lists of the same file, up to the end of its data.
      outcome next;
      do next = api_restore_entity_list(in, text != 0, list);
      while (next.ok());
      // The loop can end only with a failing outcome, and this one code counts as the normal end.
      // A file with three lists takes four calls, the last giving the code. The same code from the
      // very first call is still a failure.
      if (next.error_number() != get_kernel_api_errmod().message_code(0)) result = next;
    }
  }
  std::fclose(in);
  if (!modelerReportOutcome(result, nullptr, true, kSourceFile, __LINE__)) {
    deleteAll(list);  // the lists read before the failure
    return Vorn::eGeneralModelingFailure;
  }
  return handOut(list, entities);
}

// Reads a single list, where the file form goes on to the end of the data. The array is emptied
// before reading, so a failed restore leaves it empty, while a null read callback leaves it as it
// was.
Vorn::ErrorStatus modelerRestoreEntities(void (*read)(void* buffer, int length),
                                         long (*seek)(long position, int origin), long (*tell)(), int,
                                         Darray& entities) {
  if (!read) return Vorn::eInvalidInput;
  modelerStart();
  ENTITY_LIST list;
  bool restored;
  {
    PushedOptions options(kRestore);
    entities.clear();
    ReaderWriter stream(read, nullptr, seek, tell);
    outcome result = kernel_frame(bb_normal, [&] { return api_restore_entity_list_file(&stream, list); });
    // Only the result is carried out of the block, so the stream is gone and the options are
    // popped before handOut changes any body.
    restored = modelerReportOutcome(result, nullptr, true, kSourceFile, __LINE__);
  }
  if (!restored) return Vorn::eGeneralModelingFailure;
  return handOut(list, entities);
}
