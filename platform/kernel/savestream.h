// The kernel's save stream: entity lists written to and read from a FILE in
// text or binary form, or through a BinaryFile in binary form, the field writers and readers that entity classes
// use in their save_common and restore_common, save versions and the file
// information.
#pragma once

#include <cstddef>
#include <cstdio>

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class ENTITY;
class ENTITY_LIST;

// Field writers: valid inside save_common while the kernel saves.
void write_int(int value);
void write_long(long value);
void write_real(double value);
void write_logical(bool value, const char* false_text = "F", const char* true_text = "T");
void write_string(const char* text);
void write_position(const position& p);
void write_vector(const vector& v);
void write_interval(const interval& i);
// Writes an entity pointer as its index in the saved list (-1 for null or
// for an entity that is not saved).
void write_ptr(const ENTITY* e, ENTITY_LIST& list);

// Field readers: valid inside restore_common while the kernel restores. A
// missing or malformed field raises a save-stream error.
int read_int();
long read_long();
double read_real();
bool read_logical(const char* false_text = "F", const char* true_text = "T");
// The text, valid until the next read.
const char* read_string();
position read_position();
vector read_vector();
interval read_interval();
// An index-encoded pointer (see pointer_array).
ENTITY* read_ptr();
// True while fields of the current record remain unread.
bool more_fields();

// Units (model units per millimetre: 1 for mm, 25.4 for inches) and the
// product that wrote the stream.
class FileInfo {
 public:
  FileInfo();
  FileInfo(const FileInfo& other);
  FileInfo& operator=(const FileInfo& other);
  ~FileInfo();
  const char* product_id() const { return product_; }
  double units() const { return units_; }
  const char* acis_version() const { return version_; }
  const char* date() const { return date_; }
  void set_product_id(const char* id);
  void set_units(double units) { units_ = units; }
  void reset();

 private:
  friend void set_read_file_info(const FileInfo&);
  char* product_;
  double units_;
  char* version_;
  char* date_;
};

enum { FileInfoProductId = 1, FileInfoUnits = 2 };

// Sets the parts of the information that mask selects for the next saves.
outcome api_set_file_info(unsigned long mask, const FileInfo& info);
// The information of the last stream read (or set, when none was read since).
outcome api_get_file_info(FileInfo& info);

namespace Yvk {
int get_major_version();
int get_minor_version();
}  // namespace Yvk

// The version saves are written for; (0, -1) is the kernel's own. Versions
// from (1, 5) up to the kernel's own are accepted.
outcome api_save_version(int major, int minor);
outcome api_get_save_version(int& major, int& minor);

// Writes one entity list with everything its entities refer to.
outcome api_save_entity_list(FILE* file, bool text, const ENTITY_LIST& list);
// Reads the next entity list of the file and adds its top entities to list.
// At the end of the data the outcome is code 0 of get_kernel_api_errmod().
outcome api_restore_entity_list(FILE* file, bool text, ENTITY_LIST& list);

// A stream the kernel writes and reads the binary form through, supplied by
// the application (a drawing filer, a memory buffer).
class BinaryFile {
 public:
  virtual ~BinaryFile() = default;
  // The current position, as set_position takes it.
  virtual long get_position() = 0;
  // Moves to a position get_position gave; the result is the stream's own.
  virtual long set_position(long position) = 0;
  // Reads length bytes into buffer and returns the count read, less than
  // length only at the end of the data. swap: the bytes are one number,
  // which the stream may store in reverse byte order.
  virtual size_t read(void* buffer, size_t length, bool swap) = 0;
  // Writes length bytes; swap as for read.
  virtual void write(const void* data, size_t length, bool swap) = 0;
};

// The binary form of api_save_entity_list and api_restore_entity_list
// through a BinaryFile. The restore reads exactly the bytes of one list.
outcome api_save_entity_list_file(BinaryFile* file, const ENTITY_LIST& list);
outcome api_restore_entity_list_file(BinaryFile* file, ENTITY_LIST& list);
