// Records of the save stream in their two forms. Internal to the kernel
// stand-in.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

class BinaryFile;
class ENTITY;
class ENTITY_LIST;

// One field of a record.
struct stream_field {
  enum kind_t : char { INT = 'i', REAL = 'r', STRING = 's', LOGICAL = 'l', POINTER = 'p', BLOCK = 'b' } kind;
  long long i = 0;
  double d = 0;
  std::string s;
};

struct stream_record {
  std::string type;  // composed from the id levels, most derived first
  std::vector<stream_field> fields;
};

// Writes records to a FILE, in text (one record per line, type first) or
// binary (tagged values) form, or in binary form through a BinaryFile.
// Errors raise the stream's write error.
class record_writer {
 public:
  record_writer(FILE* file, bool text) : file_(file), text_(text) {}
  explicit record_writer(BinaryFile* stream) : stream_(stream), text_(false) {}
  ~record_writer();
  record_writer(const record_writer&) = delete;
  record_writer& operator=(const record_writer&) = delete;
  void header(int version, int records, int top_count, const std::string& product, double units,
              const std::string& date);
  void record(const stream_record& r);
  // A record field by field, as record() writes one with these fields.
  void begin(const std::string& type);
  void integer(long long v);
  void pointer(long long index);
  void real(double d);
  void end_record();
  void end();

 private:
  void put(const std::string& s);
  void put(const char* s);
  void flush();
  std::string buf_;  // written out in large pieces
  std::unordered_map<std::string, int> types_;
  std::string last_name_;  // the type of the last record, numbered last_type_
  int last_type_ = -1;
  void put_bytes(const void* p, size_t n);
  void put_tag(char tag);
  void put_int(long long v);
  void put_varint(long long v);  // into the buffer, not flushed
  void tagged_varint(char tag, long long v, bool tagged);  // the tag (when tagged) and v
  void put_real(double d);
  void put_string(const std::string& s);
  // Writes bytes to the file or the stream; false for a short file write.
  bool emit(const void* p, size_t n);
  FILE* file_ = nullptr;
  BinaryFile* stream_ = nullptr;
  bool text_;
};

// Reads records written by record_writer. A clean end of the file before a
// header is reported by header() returning false; anything else malformed
// raises a save-stream error. Through a BinaryFile it reads no byte past the
// end marker.
class record_reader {
 public:
  record_reader(FILE* file, bool text) : file_(file), text_(text) {}
  explicit record_reader(BinaryFile* stream) : stream_(stream), text_(false) {}
  ~record_reader();
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;
  struct header_info {
    int version = 0, records = 0, top_count = 0;
    std::string product, date;
    double units = 1;
  };
  bool header(header_info& h);
  // False at the end marker.
  bool record(stream_record& r);
  // A record field by field, as record() reads it: begin() gives its type
  // (false at the end marker), next() each field (false after the last),
  // then end_fields() reads the bytes of the blocks a text record holds,
  // into fields when given (the record's fields, in order).
  bool begin(std::string& type);
  bool next(stream_field& f);
  void end_fields(std::vector<stream_field>* fields = nullptr);
  // The fields after begin(), and the bytes of the blocks, into r.
  void rest(stream_record& r);

 private:
  int get() { return stream_ ? get_from_stream() : getc_unlocked(file_); }
  int get_from_stream();
  const std::string& line();
  void fail(int code);
  void next_token(const char*& b, const char*& e);
  const char* cur_ = nullptr;  // the text record's line, what is left of it
  const char* end_ = nullptr;
  std::vector<size_t> blocks_;  // sizes of the blocks a text record names
  std::vector<std::string> types_;
  char* line_buf_ = nullptr;
  size_t line_cap_ = 0;
  std::string line_;
  long long get_int();
  double get_real();
  std::string get_string();
  std::string get_bytes(size_t n);
  // Reads up to n bytes from the file or the stream; the count read.
  size_t read_raw(void* p, size_t n, bool swap = false);
  FILE* file_ = nullptr;
  BinaryFile* stream_ = nullptr;
  long long consumed_ = 0;  // bytes read through the stream
  bool text_;
};

// The record being written or read; the field functions of savestream.h
// work on it.
struct save_context {
  stream_record current;  // its fields are reused from record to record
  size_t used = 0;        // fields of current written so far
  std::vector<std::pair<int, const char*>> levels;
  bool in_record = false;
};
struct restore_context {
  const stream_record* current = nullptr;
  size_t next = 0;
  // When set, every pointer read is added (as its record index).
  std::vector<int>* pointers = nullptr;
};
save_context* current_save();
restore_context* current_restore();
void set_save_context(save_context* c);
void set_restore_context(restore_context* c);

// True for a save version the kernel writes and reads: from 1.5 up to its
// own, minors 0 to 9. The second form takes major * 100 + minor, as stream
// headers and approximation requests give it.
bool accepted_save_version(int major, int minor);
bool accepted_save_version(int version);

// The check value written before a body's geometry block: a damaged block
// is refused before OCCT's reader, which does not stop on damage, sees it.
// Written: "w" and 16 hex digits of a 64-bit FNV-1a style hash over the
// block's 8-byte words; files written before hold 16 hex digits of the same
// hash over its bytes. True when check is either form of the block's.
std::string block_check(const std::string& block);
bool block_check_matches(const std::string& check, const std::string& block);

// A raw block of bytes as a field (the geometry of a body).
void write_block(std::string bytes);
const std::string& read_block();
// The next field, a block, moved out of the record being read (record).
std::string take_block(stream_record& record);
