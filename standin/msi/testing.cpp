/*
 * Lets tests reach the shared installer state directly: they open sessions, read and write
 * properties without the installer calls, run actions from a library and plant faults. A test
 * session holds only its handle and looks the object up under the lock at each access, which
 * covers an action that closed the handle. Results are copies, so they stay valid once the lock is
 * released.
 */
#include "standin/msi/testing.h"

#include "standin/msi/state.h"
#include "win/libloader.h"

namespace standin::msi::test {

// failCall casts one enum to the other by number, so a changed order stops the build here instead
// of failing the wrong call.
static_assert(static_cast<int>(Call::GetProperty) == static_cast<int>(FaultCall::GetProperty) &&
              static_cast<int>(Call::SetProperty) == static_cast<int>(FaultCall::SetProperty) &&
              static_cast<int>(Call::CreateRecord) == static_cast<int>(FaultCall::CreateRecord) &&
              static_cast<int>(Call::RecordSetString) == static_cast<int>(FaultCall::RecordSetString));

Session::Session() {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  handle_ = state.add(SessionObject{});
}

// The delegated constructor has already opened the session, so if setting a property throws, the
// destructor still runs and closes it.
Session::Session(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> properties) : Session() {
  for (const auto& [name, value] : properties) setProperty(name, value);
}

Session::~Session() {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  // The result is ignored: if an action closed the handle already, there is nothing left to erase.
  state.close(handle_);
}

// A session whose handle an action closed has no properties and no log.
void Session::setProperty(std::u16string_view name, std::u16string_view value) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  // Writes to the map directly, so an empty value is stored, where MsiSetPropertyW would remove
  // the property, and no fault is used up.
  if (SessionObject* session = state.session(handle_)) session->properties[std::u16string(name)] = value;
}

std::u16string Session::property(std::u16string_view name) const {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  const SessionObject* session = state.session(handle_);
  if (!session) return {};
  auto it = session->properties.find(std::u16string(name));
  return it == session->properties.end() ? std::u16string() : it->second;
}

bool Session::hasProperty(std::u16string_view name) const {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  const SessionObject* session = state.session(handle_);
  // Tells a property set to "" from one that is not set, which property() can't.
  return session && session->properties.count(std::u16string(name)) != 0;
}

std::vector<LogMessage> Session::messages() const {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  std::vector<LogMessage> out;
  if (const SessionObject* session = state.session(handle_)) {
    for (const Message& message : session->messages) out.push_back({message.type, message.text});
  }
  return out;
}

std::vector<std::u16string> Session::log() const {
  std::vector<std::u16string> lines;
  // messages() takes the lock itself; holding it here as well would block, since the mutex is not
  // recursive.
  for (const LogMessage& message : messages()) {
    if (message.type == INSTALLMESSAGE_INFO) lines.push_back(message.text);
  }
  return lines;
}

std::optional<UINT> Session::run(std::u16string_view libraryPath, const char* action) {
  using Action = UINT (*)(MSIHANDLE);
  // LoadLibraryW needs a terminated string, which a string_view doesn't promise.
  const std::u16string path(libraryPath);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return std::nullopt;
  std::optional<UINT> result;
  // Called without the lock, because the action's own installer calls take it. A missing export
  // leaves the result empty.
  if (auto entry = reinterpret_cast<Action>(GetProcAddress(module, action))) result = entry(handle_);
  // The library may go only after the action has returned, as its code lives there.
  FreeLibrary(module);
  return result;
}

size_t openRecords() {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  return state.openRecords();
}

void failCall(Call call, UINT error, unsigned skip) {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  state.setFault(static_cast<FaultCall>(call), error, skip);
}

void resetFaults() {
  State& state = State::instance();
  std::lock_guard guard(state.lock());
  state.clearFaults();
}

}  // namespace standin::msi::test
