// The adapter's list of untyped pointers, and the progress-polling hub that
// the kernel's interrupt checker runs.
#pragma once

class callback_list {
 public:
  callback_list() = default;
  ~callback_list() { clear(); }
  // Entries are shared with the assigned list: only one of them may free
  // them (the other calls clear_vars first).
  callback_list& operator=(const callback_list& other);
  callback_list(const callback_list&) = delete;

  // Index of p's entry (its existing one, a reused removed one, or a new one
  // at the end); -1 for null and for the removed mark, which are not held.
  int add(void* p);
  // Marks the first entry holding p removed and returns its index; -1 when
  // none holds p.
  int remove(void* p);
  void clear();       // frees every entry
  void clear_vars();  // forgets the entries without freeing them
  void init();        // the cursor goes to the first entry
  // The next value that is not removed, or null at the end. A cursor at the
  // end moves on to entries appended later.
  void* next();
  int iteration_count() const;
  // The first value that match accepts (without match: that equals p); null
  // for a null p or when none does.
  void* search(void* p, int (*match)(void* p, void* value)) const;

  struct entry;

 private:
  entry* head_ = nullptr;
  entry* tail_ = nullptr;
  entry* cursor_ = nullptr;
};

void api_register_progress_polling_callback(void (*fn)());
void api_remove_progress_polling_callback(void (*fn)());
// The interrupt checker: runs every polling callback in list order; a
// callback that raises a kernel error ends the run and the error passes on.
void api_do_progress_polling_callbacks(const char* where);
void api_clear_progress_polling_callbacks();
