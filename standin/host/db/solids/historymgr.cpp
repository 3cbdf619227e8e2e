// The host's history manager and the state tables of a history stream.
#include "host/historymgr.h"

#include <algorithm>

namespace {
// The hash index is built once the table holds more than this many ids.
constexpr size_t kHashFrom = 20;
// The share of filled slots above which the index grows.
constexpr double kMaxLoad = 0.9;
}  // namespace

// Searches the ids one by one until the hash index exists, then probes from the id's slot onwards.
// A slot holds the position plus one, so 0 can mean empty.
int VORN_HISTORY_STREAM::position_of(int id) const {
  if (hash_.empty()) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
  }
  const size_t size = hash_.size();
  // The cast to unsigned keeps the slot in range for negative ids.
  size_t slot = static_cast<size_t>(static_cast<unsigned>(id) % size);
  // An empty slot ends the search; the probe count ends it should every slot be filled.
  for (size_t probes = 0; probes < size && hash_[slot] != 0; ++probes, slot = (slot + 1) % size)
    if (ids_[static_cast<size_t>(hash_[slot] - 1)] == id) return hash_[slot] - 1;
  return -1;
}

// size must be at least the number of ids, or the search for an empty slot would not end.
void VORN_HISTORY_STREAM::rebuild_hash(size_t size) {
  hash_.assign(size, 0);
  for (size_t i = 0; i < ids_.size(); ++i) {
    size_t slot = static_cast<size_t>(static_cast<unsigned>(ids_[i]) % size);
    while (hash_[slot] != 0) slot = (slot + 1) % size;
    hash_[slot] = static_cast<int>(i) + 1;
  }
}

void VORN_HISTORY_STREAM::add_state(BODY_STATE* state) {
  if (!state) return;
  if (int at = position_of(state->id()); at >= 0) {
    // Replacing in place keeps the position, so the index stays valid.
    states_[static_cast<size_t>(at)] = state;
    return;
  }
  ids_.push_back(state->id());
  states_.push_back(state);
  if (ids_.size() <= kHashFrom) return;
  size_t size = hash_.empty() ? ids_.capacity() : hash_.size();
  // A first index built at a capacity of 32 gets 48 | 1 = 49 slots. The 45th id exceeds 0.9 * 49 =
  // 44.1, and the size becomes 73. The | 1 keeps it odd.
  if (hash_.empty() || static_cast<double>(ids_.size()) > kMaxLoad * static_cast<double>(hash_.size()))
    size = static_cast<size_t>(1.5 * static_cast<double>(std::max(size, ids_.size()))) | 1u;
  // Runs even when the size stays the same, because the new id must enter the index.
  rebuild_hash(size);
}

BODY_STATE* VORN_HISTORY_STREAM::find_state(int id) const {
  int at = position_of(id);
  return at < 0 ? nullptr : states_[static_cast<size_t>(at)];
}

VORN_HISTORY_MANAGER::VORN_HISTORY_MANAGER() = default;
VORN_HISTORY_MANAGER::~VORN_HISTORY_MANAGER() = default;

body_history_record* VORN_HISTORY_MANAGER::record_of(const ENTITY* body) const {
  for (const auto& r : records_)
    if (r->body == body) return r.get();
  return nullptr;
}

// Returns the existing record if there is one. Records sit behind unique_ptr, so earlier pointers
// survive growth of the vector.
body_history_record* VORN_HISTORY_MANAGER::add_record(ENTITY* body) {
  if (body_history_record* r = record_of(body)) return r;
  records_.push_back(std::make_unique<body_history_record>());
  records_.back()->body = body;
  return records_.back().get();
}

// Does nothing if the deleted body has no record or is the survivor itself. The survivor gets a
// record if it has none, and a repeated join lists the record once.
void VORN_HISTORY_MANAGER::join(ENTITY* survivor, ENTITY* deleted) {
  body_history_record* gone = record_of(deleted);
  if (!gone || survivor == deleted) return;
  body_history_record* kept = add_record(survivor);
  if (std::find(kept->joined.begin(), kept->joined.end(), gone) == kept->joined.end()) kept->joined.push_back(gone);
  gone->joined_to = kept;
}

// The manager owns the object from here on; the returned pointer is for use only, not for
// deletion.
VORN_HISTORY_OBJECT* VORN_HISTORY_MANAGER::adopt(std::unique_ptr<VORN_HISTORY_OBJECT> object) {
  objects_.push_back(std::move(object));
  return objects_.back().get();
}

// Null and streams already listed are skipped.
void VORN_HISTORY_MANAGER::add_stream(VORN_HISTORY_STREAM* stream) {
  if (stream && std::find(streams_.begin(), streams_.end(), stream) == streams_.end()) streams_.push_back(stream);
}
