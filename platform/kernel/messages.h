// The message loader: the object the kernel asks for the texts of its
// messages, by module name and message id.
#pragma once

class message_loader {
 public:
  message_loader();
  virtual ~message_loader();
  // Makes this the kernel's loader (the previous one is no longer asked).
  void init();
  // Stops being the kernel's loader; texts it handed out are given back.
  void deinit();
  // Sets *text to a new text for the module's message id, or null.
  virtual void load(const char* module, int id, char** text) = 0;
  // The kernel has loaded what it needed of the module for now.
  virtual void load_completed(const char* module) = 0;
  // Takes back a text that load handed out.
  virtual void unload(const char* module, int id, char** text) = 0;
};

// The kernel's current loader, or null.
message_loader* get_message_loader();
