// Bulletin boards, delta states and history streams: enough to undo one
// frame and to free what committed frames lost.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "kernel/attrib.h"
#include "kernel/entity.h"
#include "kernel/history.h"

namespace {
// One entry per open board, the innermost at the back of g_open. update_from_bb sets success on
// that entry, and the frame's destructor needs it to keep the changes; release_bb goes by normal
// instead.
struct open_board {
  BULLETIN_BOARD* board;
  bool normal;  // committed, not rolled back, when released
  bool success;
  std::set<ENTITY*> backed_up;
};
// Roll-back state: entities to delete at its end, and forwarded entities.
int g_rolling_back = 0;
std::vector<ENTITY*> g_graveyard;
std::set<ENTITY*> g_buried;
std::map<ENTITY*, ENTITY*> g_forward;
std::vector<open_board> g_open;
bool g_logging = true;
int g_nop_depth = 0;  // open no-op brackets
HISTORY_STREAM* g_root = nullptr;

// Undoes a creation by destroying the entity. The inherited release() does nothing, so dropping
// the record of a committed creation leaves the entity alive.
struct create_change : bulletin_change {
  explicit create_change(ENTITY* e) : e(e) {}
  void rollback() override { destroy_entity(e); }
  ENTITY* e;
};
}  // namespace

// A bulletin deleted on its own leaves its board's list first, then lets its change free what it
// holds. bulletin_log::release clears board_ beforehand to skip the list walk; rollback clears
// data_ too, so that a change already undone is not released as well.
BULLETIN::~BULLETIN() {
  if (board_) bulletin_log::unlink(this);
  if (auto* change = static_cast<bulletin_change*>(data_)) {
    change->release();
    delete change;
  }
}

BULLETIN_TYPE BULLETIN::type() const {
  if (!old_ && new_) return CREATE_BULLETIN;
  if (old_ && !new_) return DELETE_BULLETIN;
  if (old_ && new_) return CHANGE_BULLETIN;
  return NO_BULLETIN;
}

int BULLETIN_BOARD::bulletin_count() const {
  int n = 0;
  for (BULLETIN* b = first_; b; b = b->next()) ++n;
  return n;
}

// A count, not a flag: with nested suspends, recording resumes when the outermost one ends.
int g_suspended = 0;
bulletin_log::suspend::suspend() { ++g_suspended; }
bulletin_log::suspend::~suspend() { --g_suspended; }

// Roll-back itself changes entities. Recording that would add new bulletins to an enclosing board
// that is still open.
bool bulletin_log::open() { return !g_open.empty() && g_rolling_back == 0 && g_suspended == 0; }

void bulletin_log::add(ENTITY* old_entity, ENTITY* new_entity, bulletin_change* change) {
  if (!open()) {
    delete change;
    return;
  }
  BULLETIN_BOARD* board = g_open.back().board;
  BULLETIN* b = new BULLETIN;
  b->old_ = old_entity;
  b->new_ = new_entity;
  b->data_ = change;
  b->board_ = board;
  if (board->last_)
    board->last_->next_ = b;
  else
    board->first_ = b;
  board->last_ = b;
}

BULLETIN_BOARD* bulletin_log::open_board(bool normal) {
  BULLETIN_BOARD* board = new BULLETIN_BOARD;
  g_open.push_back({board, normal, false, {}});
  return board;
}

bool bulletin_log::is_open(const BULLETIN_BOARD* board) {
  for (const auto& o : g_open)
    if (o.board == board) return true;
  return false;
}

// The list is singly linked, so the predecessor is found by walking from the front. With bulletins
// a, b, c, unlinking c leaves prev at b, which becomes last_; unlinking a leaves prev null, and
// first_ moves on to b.
void bulletin_log::unlink(BULLETIN* b) {
  BULLETIN_BOARD* board = b->board_;
  BULLETIN* prev = nullptr;
  BULLETIN* x = board->first_;
  for (; x && x != b; x = x->next_) prev = x;
  if (x) {
    (prev ? prev->next_ : board->first_) = b->next_;
    if (board->last_ == b) board->last_ = prev;
  }
  b->board_ = nullptr;
  b->next_ = nullptr;
}

BULLETIN_BOARD* bulletin_log::current_board() {
  if (!g_open.empty()) return g_open.back().board;
  HISTORY_STREAM* stream = get_default_stream(false);
  return stream && stream->current_ ? stream->current_->last_ : nullptr;
}

// Each open board has its own set, so an entity backed up in the outer board counts as new again
// in a nested one, which may be rolled back alone. Without an open board the answer is false.
bool bulletin_log::first_backup(ENTITY* e) { return !g_open.empty() && g_open.back().backed_up.insert(e).second; }

void bulletin_log::forward(ENTITY* from, ENTITY* to) { g_forward[from] = to; }

// Follows the chain to its end: with a forwarded to b and b to c, both a and b give c. The map
// must not contain a cycle, or the loop would not end.
ENTITY* bulletin_log::resolve(ENTITY* e) {
  for (auto it = g_forward.find(e); it != g_forward.end(); it = g_forward.find(e)) e = it->second;
  return e;
}

void destroy_entity(ENTITY* e) {
  // Older bulletins still to be undone may refer to the entity, so it is queued rather than
  // deleted. g_buried keeps an entity that is destroyed twice in one roll-back from being queued
  // twice.
  if (g_rolling_back) {
    if (g_buried.insert(e).second) g_graveyard.push_back(e);
    return;
  }
  if (auto* a = dynamic_cast<ATTRIB*>(e); a && a->owner()) a->unhook();
  entity_store::destroy(e);
}

void bulletin_log::rollback(BULLETIN_BOARD* board) {
  // Changes are undone newest first, but the list links run forward only, hence the copy.
  std::vector<BULLETIN*> order;
  for (BULLETIN* b = board->first_; b; b = b->next_) order.push_back(b);
  ++g_rolling_back;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* change = static_cast<bulletin_change*>((*it)->data_);
    if (change) change->rollback();
    delete change;
    (*it)->data_ = nullptr;
    (*it)->board_ = nullptr;
    delete *it;
  }
  board->first_ = board->last_ = nullptr;
  delete board;
  // The outermost roll-back empties the graveyard. The count is zero by now, so destroy_entity
  // takes its direct path instead of queueing the entities again.
  if (--g_rolling_back == 0) {
    std::vector<ENTITY*> dead;
    dead.swap(g_graveyard);
    g_buried.clear();
    g_forward.clear();
    for (ENTITY* e : dead) destroy_entity(e);
  }
}

void bulletin_log::release(BULLETIN_BOARD* board) {
  for (BULLETIN* b = board->first_; b;) {
    BULLETIN* next = b->next_;
    b->board_ = nullptr;
    delete b;  // releases its change
    b = next;
  }
  delete board;
}

void bulletin_log::release(DELTA_STATE* state) {
  for (BULLETIN_BOARD* bb = state->first_; bb;) {
    BULLETIN_BOARD* next = bb->next_;
    release(bb);
    bb = next;
  }
  delete state;
}

void bulletin_log::close_board(BULLETIN_BOARD* board, bool keep) {
  // Boards close innermost first.
  if (!g_open.empty() && g_open.back().board == board) g_open.pop_back();
  // The board has left g_open before this point, so neither branch can record into it.
  if (!keep) {
    rollback(board);
    return;
  }
  if (!g_open.empty()) {
    // Nested: the changes become part of the enclosing board.
    BULLETIN_BOARD* outer = g_open.back().board;
    // Each bulletin must point at its new board before the inner one is deleted; otherwise
    // deleting the bulletin later would unlink it from a freed board.
    for (BULLETIN* b = board->first_; b; b = b->next_) b->board_ = outer;
    if (board->first_) {
      if (outer->last_)
        outer->last_->next_ = board->first_;
      else
        outer->first_ = board->first_;
      outer->last_ = board->last_;
    }
    board->first_ = board->last_ = nullptr;
    delete board;
    return;
  }
  // Reached for the outermost kept board only. Switching logging off thus leaves roll-back working
  // and merely drops the history of committed frames at once.
  if (!g_logging || g_nop_depth > 0 || !board->first_) {
    release(board);
    return;
  }
  HISTORY_STREAM* stream = get_default_stream(true);
  // Noting a state leaves the stream without a current one, so the next committed board starts a
  // new delta state.
  if (!stream->current_) {
    stream->current_ = new DELTA_STATE;
    stream->current_->stream_ = stream;
  }
  DELTA_STATE* ds = stream->current_;
  if (ds->last_)
    ds->last_->next_ = board;
  else
    ds->first_ = board;
  ds->last_ = board;
}

void note_created(ENTITY* e) {
  if (bulletin_log::open()) bulletin_log::add(nullptr, e, new create_change(e));
}

// --- api_bb_save and update_from_bb ------------------------------------------

api_bb_save::api_bb_save(const outcome& result, bb_type type)
    : result_(result), type_(type), board_(bulletin_log::open_board(type == bb_normal)) {}

api_bb_save::~api_bb_save() {
  // The board is looked up before use because release_bb may have closed it already, committing or
  // freeing it.
  auto it = std::find_if(g_open.begin(), g_open.end(), [&](const open_board& o) { return o.board == board_; });
  if (it == g_open.end()) return;  // released while the frame ran
  // Keeping the changes takes a normal frame, a call to update_from_bb and a good outcome. If an
  // exception skips update_from_bb, success is still false and the board rolls back.
  bool keep = type_ == bb_normal && it->success && result_.ok();
  bulletin_log::close_board(static_cast<BULLETIN_BOARD*>(board_), keep);
}

void update_from_bb() {
  if (!g_open.empty()) g_open.back().success = true;
}

// Closes boards from the innermost outwards, up to and including bb, or all of them for null. With
// A, B and C open, C innermost, release_bb(B) closes C, then B, and leaves A open. A board that is
// not open changes nothing.
void release_bb(BULLETIN_BOARD* bb) {
  if (bb && !bulletin_log::is_open(bb)) return;
  while (!g_open.empty()) {
    BULLETIN_BOARD* board = g_open.back().board;
    // The entry's normal flag is read as an argument, before close_board pops the entry.
    bulletin_log::close_board(board, g_open.back().normal);
    if (board == bb) break;
  }
}

// --- streams and delta states ----------------------------------------------

HISTORY_STREAM* get_default_stream(bool create) {
  if (!g_root && create) g_root = new HISTORY_STREAM;
  return g_root;
}

HISTORY_STREAM* get_stream_root() { return get_default_stream(true); }

outcome bulletin_log::note_state(DELTA_STATE*& state, HISTORY_STREAM* stream, bool delete_if_empty) {
  if (!stream) stream = get_default_stream(true);
  state = stream->current_;
  // Detaching the current state ends it: later commits go to a new one, even if this one is
  // discarded as empty below.
  stream->current_ = nullptr;
  if (state) {
    if (delete_if_empty && !state->first_) {
      delete state;
      state = nullptr;
      return outcome();
    }
    // Noted states are kept, newest first, until deleted.
    state->next_ = stream->first_;
    stream->first_ = state;
  }
  return outcome();
}

outcome bulletin_log::delete_ds(DELTA_STATE* state) {
  if (!state) return outcome(get_kernel_api_errmod().message_code(1));
  HISTORY_STREAM* stream = state->stream_;
  if (stream) {
    if (stream->current_ == state) stream->current_ = nullptr;
    // p points at the link that leads to a state, so removing the head needs no special case.
    for (DELTA_STATE** p = &stream->first_; *p; p = &(*p)->next_)
      if (*p == state) {
        *p = state->next_;
        break;
      }
  }
  bulletin_log::release(state);
  return outcome();
}

void bulletin_log::delete_all(HISTORY_STREAM* stream, int keep_current) {
  if (!stream) stream = get_default_stream(false);
  if (!stream) return;
  while (DELTA_STATE* s = stream->first_) {
    // Each state leaves the list before it is released, so the stream does not point at a freed
    // state.
    stream->first_ = s->next_;
    bulletin_log::release(s);
  }
  if (!keep_current && stream->current_) {
    DELTA_STATE* s = stream->current_;
    stream->current_ = nullptr;
    bulletin_log::release(s);
  }
}

outcome api_note_state(DELTA_STATE*& state, HISTORY_STREAM* stream, bool delete_if_empty) {
  state = nullptr;
  return api_call("api_note_state", bb_none, [&] { return bulletin_log::note_state(state, stream, delete_if_empty); });
}
outcome api_delete_ds(DELTA_STATE* state) {
  return api_call("api_delete_ds", bb_none, [&] { return bulletin_log::delete_ds(state); });
}
void delete_all_delta_states(HISTORY_STREAM* stream, int keep_current) {
  bulletin_log::delete_all(stream, keep_current);
}

outcome api_logging(bool on) {
  return api_call("api_logging", bb_none, [&] { g_logging = on; });
}

int application_logging_on() { return g_logging ? 1 : 0; }
bool logging_opt_on() { return g_logging; }
void set_logging(bool on) { g_logging = on; }

void QVR_HISTORY::NOP_Operator::nop_begin() {
  // open_ makes repeated calls on one object count once, so the depth equals the number of open
  // brackets.
  if (open_) return;
  open_ = true;
  ++g_nop_depth;
}

void QVR_HISTORY::NOP_Operator::nop_end() {
  if (!open_) return;
  open_ = false;
  --g_nop_depth;
}

QVR_HISTORY::NOP_Operator::~NOP_Operator() { nop_end(); }

namespace {
// Frees what committed frames lost when the process ends.
struct stream_cleanup {
  // g_cleanup is defined after the containers at the top of this file and so is destroyed before
  // them; they are still usable while the last changes are released.
  ~stream_cleanup() {
    if (g_root) {
      delete_all_delta_states(g_root, 0);
      delete g_root;
      g_root = nullptr;
    }
  }
} g_cleanup;
}  // namespace
