// The registry's process-wide state. The tree is kept in the file named by
// HF_REGISTRY_FILE when that is set: loaded at first use (a missing file is
// an empty registry) and written again, whole, after every change. A file
// that cannot be read is never written over.
#include "standin/win/advapi32/registry_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "standin/win/testing_system.h"
#include "win/errors.h"

namespace standin::win::reg {
namespace {

constexpr char16_t kDefaultProfile[] = u"S-1-5-21-1000";

struct State {
  Tree tree;
  std::u16string currentProfile;
  std::map<uintptr_t, Handle> handles;
  uintptr_t nextHandle = 0x100;
  bool started = false;  // HF_REGISTRY_FILE has been looked at
  std::string file;      // where changes are written; empty for none
  DWORD fileError = ERROR_SUCCESS;
  std::string fileMessage;
  bool refuseMachineWrites = false;  // a standard user: no write opens below HKEY_LOCAL_MACHINE
};

// The rights that let a handle change a key, its values or its security.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

bool belowMachine(const State& s, const Key* key) {
  while (key != nullptr && key->parent != nullptr) key = key->parent;
  return key == s.tree.machine.get();
}

std::mutex stateMutex;

std::shared_ptr<Key> classesRoot(const Tree& tree) {
  auto software = tree.machine->find(u"SOFTWARE");
  return software ? software->find(u"Classes") : nullptr;
}

// The keys every registry has. The direct subkeys of both roots are hives
// and, like the key HKEY_CLASSES_ROOT stands for, cannot be deleted.
void ensureStandardKeys(State& s) {
  s.tree.machine->add(u"SOFTWARE")->add(u"Classes");
  s.tree.machine->add(u"SYSTEM");
  s.tree.users->add(s.currentProfile);
  for (const Key* root : {s.tree.machine.get(), s.tree.users.get()}) {
    for (const auto& hive : root->subkeys) hive->permanent = true;
  }
  classesRoot(s.tree)->permanent = true;
}

void resetState(State& s) {
  s = State{};
  s.tree = emptyTree();
  s.currentProfile = kDefaultProfile;
  ensureStandardKeys(s);
}

State& state() {
  static State s = [] {
    State init;
    resetState(init);
    return init;
  }();
  return s;
}

void record(State& s, DWORD error, std::string message) {
  s.fileError = error;
  s.fileMessage = std::move(message);
}

// Returns 0 or the errno of the failure.
int readFile(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  char buf[65536];
  while (!err) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return err;
}

// Replaces the tree by a file's content, or by an empty registry when the
// file is missing or malformed. Open handles become invalid.
DWORD load(State& s, const std::string& path) {
  s.handles.clear();
  DWORD error = ERROR_SUCCESS;
  std::string message;
  Tree tree;
  std::string text;
  if (const int err = readFile(path, text)) {
    error = err == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_CANTREAD;
    message = path + ": " + std::strerror(err);
  } else if (!parseRegistry(text, tree, message)) {
    error = ERROR_REGISTRY_CORRUPT;
    message = path + ": " + message;
  }
  s.tree = error == ERROR_SUCCESS ? std::move(tree) : emptyTree();
  ensureStandardKeys(s);
  record(s, error, message);
  return error;
}

// Writes to a temporary file beside the target and renames it, so that a
// reader never sees half a registry.
DWORD save(State& s, const std::string& path) {
  const std::string text = formatRegistry(s.tree);
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    const int err = errno;
    std::remove(temp.c_str());
    record(s, ERROR_CANTWRITE, path + ": " + std::strerror(err));
    return ERROR_CANTWRITE;
  }
  record(s, ERROR_SUCCESS, "");
  return ERROR_SUCCESS;
}

void start(State& s) {
  if (s.started) return;
  s.started = true;
  const char* file = std::getenv("HF_REGISTRY_FILE");
  if (!file || !*file) return;
  const DWORD error = load(s, file);
  if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND) {
    s.file = file;
    record(s, ERROR_SUCCESS, "");
  }
}

}  // namespace

Session::Session() : lock_(stateMutex) { start(state()); }

DWORD Session::resolve(HKEY hKey, Handle& out) const {
  State& s = state();
  std::shared_ptr<Key> root;
  if (hKey == HKEY_LOCAL_MACHINE) {
    root = s.tree.machine;
  } else if (hKey == HKEY_USERS) {
    root = s.tree.users;
  } else if (hKey == HKEY_CURRENT_USER) {
    root = s.tree.users->find(s.currentProfile);
  } else if (hKey == HKEY_CLASSES_ROOT) {
    root = classesRoot(s.tree);
  } else {
    auto it = s.handles.find(reinterpret_cast<uintptr_t>(hKey));
    if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
    if (it->second.key->deleted) return ERROR_KEY_DELETED;
    out = it->second;
    return ERROR_SUCCESS;
  }
  if (!root) return ERROR_INVALID_HANDLE;
  const bool readOnly = s.refuseMachineWrites && belowMachine(s, root.get());
  out = Handle{root, readOnly ? static_cast<REGSAM>(KEY_READ) : static_cast<REGSAM>(KEY_ALL_ACCESS)};
  return ERROR_SUCCESS;
}

DWORD Session::mayOpen(const std::shared_ptr<Key>& key, REGSAM access) const {
  const State& s = state();
  if (s.refuseMachineWrites && (access & kWriteRights) != 0 && belowMachine(s, key.get())) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

HKEY Session::open(std::shared_ptr<Key> key, REGSAM access) {
  State& s = state();
  s.nextHandle += 4;
  s.handles[s.nextHandle] = Handle{std::move(key), access & ~static_cast<REGSAM>(KEY_WOW64_RES)};
  return reinterpret_cast<HKEY>(s.nextHandle);
}

bool Session::close(HKEY hKey) {
  for (HKEY predefined : {HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT}) {
    if (hKey == predefined) return true;
  }
  return state().handles.erase(reinterpret_cast<uintptr_t>(hKey)) == 1;
}

DWORD Session::changed() {
  State& s = state();
  return s.file.empty() ? ERROR_SUCCESS : save(s, s.file);
}

}  // namespace standin::win::reg

namespace standin::win::test {

using standin::win::reg::state;
using standin::win::reg::stateMutex;

void resetRegistry() {
  std::lock_guard lock(stateMutex);
  standin::win::reg::resetState(state());
}

void refuseMachineWriteOpens(bool refuse) {
  std::lock_guard lock(stateMutex);
  state().refuseMachineWrites = refuse;
}

DWORD loadRegistry(const std::string& path) {
  std::lock_guard lock(stateMutex);
  auto& s = state();
  s.started = true;
  s.file.clear();
  return standin::win::reg::load(s, path);
}

DWORD saveRegistry(const std::string& path) {
  std::lock_guard lock(stateMutex);
  standin::win::reg::start(state());
  return standin::win::reg::save(state(), path);
}

DWORD registryFileError() {
  std::lock_guard lock(stateMutex);
  return state().fileError;
}

std::string registryFileMessage() {
  std::lock_guard lock(stateMutex);
  return state().fileMessage;
}

bool addProfile(std::u16string_view sid) {
  if (sid.empty() || sid.find(u'\\') != std::u16string_view::npos) return false;
  standin::win::reg::Session session;
  state().tree.users->add(sid)->permanent = true;
  session.changed();
  return true;
}

bool setCurrentProfile(std::u16string_view sid) {
  std::lock_guard lock(stateMutex);
  auto& s = state();
  standin::win::reg::start(s);
  auto profile = s.tree.users->find(sid);
  if (!profile) return false;
  s.currentProfile = profile->name;
  return true;
}

}  // namespace standin::win::test
