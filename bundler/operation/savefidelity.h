// The host setting "SAVEFIDELITY" (a 16-bit system variable), read and
// written through the host's internal services, and a scope that writes a
// saved value back. The package step and the repath job switch it for the
// time they save drawings.
#pragma once

#include <cstdint>

namespace bundler {

// True, with the value, when the host answers the read with success.
bool getSaveFidelity(int16_t& value);
// Writes the value as a short; true when the host accepts it.
bool setSaveFidelity(int16_t value);

// Writes the remembered value back when destroyed, once something was
// remembered.
class SaveFidelityRestorer {
 public:
  SaveFidelityRestorer() = default;
  ~SaveFidelityRestorer();
  SaveFidelityRestorer(const SaveFidelityRestorer&) = delete;
  SaveFidelityRestorer& operator=(const SaveFidelityRestorer&) = delete;

  void remember(int16_t value);
  // Writes the value back now (when remembered) and forgets it.
  void restore();
  bool saved() const { return mSaved; }

 private:
  bool mSaved = false;
  int16_t mValue = 0;
};

// Makes "SAVEFIDELITY" the wanted value for the life of the scope: reads it,
// and when the read works and the value differs, writes the wanted one and
// (when that write works) restores the old value at the end.
class SaveFidelityScope {
 public:
  explicit SaveFidelityScope(int16_t wanted);
  SaveFidelityScope(const SaveFidelityScope&) = delete;
  SaveFidelityScope& operator=(const SaveFidelityScope&) = delete;

  bool changed() const { return mRestorer.saved(); }

 private:
  SaveFidelityRestorer mRestorer;
};

}  // namespace bundler
