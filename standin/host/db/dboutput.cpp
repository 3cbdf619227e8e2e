/*
 * Collects audit and listing lines in one process-wide store, guarded by a single mutex, until a
 * test reads or clears them.
 */
#include "standin/host/db/dboutput.h"

#include <mutex>
#include <vector>

#include "standin/host/db/testing_db.h"

namespace {

struct Output {
  std::mutex mutex;
  std::vector<std::u16string> audit;
  std::vector<std::u16string> listing;
};

// Created on first use and never deleted, so lines can still be recorded while static objects are
// destroyed at exit.
Output& output() {
  static Output* const instance = new Output();
  return *instance;
}

}  // namespace

void standin::host::db::recordAuditLine(const std::u16string& line) {
  std::lock_guard lock(output().mutex);
  output().audit.push_back(line);
}

void standin::host::db::recordListing(const std::u16string& line) {
  std::lock_guard lock(output().mutex);
  output().listing.push_back(line);
}

// The copy is made before the lock is released, so the caller can read it while others record.
std::vector<std::u16string> standin::host::test::auditReport() {
  std::lock_guard lock(output().mutex);
  return output().audit;
}

std::vector<std::u16string> standin::host::test::listing() {
  std::lock_guard lock(output().mutex);
  return output().listing;
}

void standin::host::test::clearDatabaseOutput() {
  std::lock_guard lock(output().mutex);
  output().audit.clear();
  output().listing.clear();
}
