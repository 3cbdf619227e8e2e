// The adapter's kernel message loader: message texts from one string-table
// library, where each kernel module's messages start at a fixed base id.
#pragma once

#include "kernel/messages.h"
#include "win/types.h"

class orvane_production_loader : public message_loader {
 public:
  // A null name gives "yvkm219enures.dll". A relative name is found in the
  // adapter's own folder. The loader becomes the kernel's.
  orvane_production_loader();
  explicit orvane_production_loader(const WCHAR* library_name);
  orvane_production_loader(const orvane_production_loader& other);
  orvane_production_loader& operator=(const orvane_production_loader& other);
  ~orvane_production_loader() override;

  // *text: a malloc'ed narrow (ANSI) text, or null when none loads. When no
  // message library can be found at all, a message is shown and the process
  // ends with a failure exit code.
  void load(const char* module, int id, char** text) override;
  // Frees the message library; the next load opens it again.
  void load_completed(const char* module) override;
  void unload(const char* module, int id, char** text) override;

  int messageCount() const { return message_count_; }
  int messageErrorCount() const { return message_error_count_; }
  // The string id of the module's message: base of the module + id.
  int mapIdToDllIndex(const char* module, int id);
  // Kind 1: library not found (ends the process); 2: messages not loaded;
  // 3: library not freed; else an unknown error.
  void loadError(int kind, const WCHAR* text);

 private:
  int message_count_ = 0;
  int message_error_count_ = 0;
  WCHAR* library_name_ = nullptr;
};
