// The host's history manager: per-body modeling history that the adapter's
// "hma" attribute carries through kernel save streams. History objects are
// history streams (kind 1) and body states (kind 2); the manager owns every
// object it is given.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class ENTITY;
class BODY_STATE;

class VORN_HISTORY_OBJECT {
 public:
  virtual ~VORN_HISTORY_OBJECT() = default;
  virtual int kind() const = 0;
  // The two linked history objects (null when none).
  VORN_HISTORY_OBJECT* links[2] = {nullptr, nullptr};
};

class VORN_HISTORY_STREAM : public VORN_HISTORY_OBJECT {
 public:
  enum { KIND = 1 };
  int kind() const override { return KIND; }

  // Enters a body state under its id (replacing one with the same id).
  void add_state(BODY_STATE* state);
  // The state entered under id, or null.
  BODY_STATE* find_state(int id) const;
  int state_count() const { return static_cast<int>(ids_.size()); }
  // Size of the hash index of state ids (0 until it is built).
  int hash_size() const { return static_cast<int>(hash_.size()); }

  ENTITY* owner = nullptr;
  int values[5] = {0, 0, 0, 0, 0};

 private:
  int position_of(int id) const;
  void rebuild_hash(size_t size);
  std::vector<int> ids_;
  std::vector<BODY_STATE*> states_;  // by position in ids_
  std::vector<int> hash_;            // position + 1 of an id, 0 for a free slot
};

class BODY_STATE : public VORN_HISTORY_OBJECT {
 public:
  enum { KIND = 2 };
  int kind() const override { return KIND; }
  int id() const { return values[1]; }

  VORN_HISTORY_STREAM* stream = nullptr;
  int values[3] = {0, 0, 0};  // the second is the state id
  std::vector<ENTITY*> entities;
  // (old entity, new entity) bulletins; empty when the state has none.
  std::vector<std::pair<ENTITY*, ENTITY*>> bulletins;
};

// The history of one body.
struct body_history_record {
  struct stream_entry {
    int count = 0;
    std::vector<VORN_HISTORY_OBJECT*> objects;
  };
  ENTITY* body = nullptr;
  bool modified = false;
  bool has_history = false;
  std::vector<stream_entry> entries;
  // Records of bodies merged into this one, and the record this one was
  // merged into.
  std::vector<body_history_record*> joined;
  body_history_record* joined_to = nullptr;
};

class VORN_HISTORY_MANAGER {
 public:
  VORN_HISTORY_MANAGER();
  ~VORN_HISTORY_MANAGER();
  VORN_HISTORY_MANAGER(const VORN_HISTORY_MANAGER&) = delete;
  VORN_HISTORY_MANAGER& operator=(const VORN_HISTORY_MANAGER&) = delete;

  // The record of the body, or null.
  body_history_record* record_of(const ENTITY* body) const;
  // The record of the body, made when it has none.
  body_history_record* add_record(ENTITY* body);
  // Joins the record of a body that a merge deleted to the survivor's.
  void join(ENTITY* survivor, ENTITY* deleted);

  // Takes ownership of a history object.
  VORN_HISTORY_OBJECT* adopt(std::unique_ptr<VORN_HISTORY_OBJECT> object);
  void add_stream(VORN_HISTORY_STREAM* stream);
  const std::vector<VORN_HISTORY_STREAM*>& streams() const { return streams_; }
  int object_count() const { return static_cast<int>(objects_.size()); }

 private:
  std::vector<std::unique_ptr<body_history_record>> records_;
  std::vector<VORN_HISTORY_STREAM*> streams_;
  std::vector<std::unique_ptr<VORN_HISTORY_OBJECT>> objects_;
};
