// The record stream: text lines or tagged binary values, and the field
// writers and readers entity classes call.
#include "standin/kernel/save/save_stream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/attrib.h"
#include "kernel/entity.h"
#include "kernel/lists.h"
#include "kernel/savestream.h"

namespace {
// The binary form writes its magic with the terminating null, so 8 bytes open the data; the text
// form writes it as the first word of a line.
const char text_magic[] = "HFK-SAT";
const char binary_magic[] = "HFK-SAB";
const char end_marker[] = "End-of-HFK-data";
// These values are the bytes that stand in binary data, so changing their order would make
// existing files unreadable.
enum : char { T_INT = 1, T_REAL, T_STRING, T_POINTER, T_LOGICAL, T_TYPE, T_END_RECORD, T_BLOCK, T_END_DATA };

// Because it does not return, callers use it as the last step of a check and carry on below as if
// the value were good.
[[noreturn]] void savres(int code) { sys_error(get_kernel_savres_errmod().message_code(code)); }

// The free write_ and read_ functions take no stream argument; they find the record in hand
// through these two pointers. The setters only store a pointer, so the context must outlive its
// use here.
save_context* g_save = nullptr;
restore_context* g_restore = nullptr;

// The shortest text that reads back as the same double.
std::string real_text(double d) {
  char buf[40];
  // The shortest form of a double takes at most 24 characters, so 40 are enough and the result's
  // error code needs no check. No null is written, hence the string is built from the end pointer.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}
}  // namespace

save_context* current_save() { return g_save; }
restore_context* current_restore() { return g_restore; }
void set_save_context(save_context* c) { g_save = c; }
void set_restore_context(restore_context* c) { g_restore = c; }

// --- writer -----------------------------------------------------------------------

record_writer::~record_writer() {
  // A failed write cannot be reported from here; call end() or flush() first when the result
  // matters.
  if (!buf_.empty()) emit(buf_.data(), buf_.size());
}
bool record_writer::emit(const void* p, size_t n) {
  if (stream_) {
    stream_->write(p, n, false);
    return true;
  }
  return std::fwrite(p, 1, n, file_) == n;
}
void record_writer::flush() {
  // The buffer is emptied before the error is raised, so the destructor does not try to write the
  // same bytes again.
  if (!buf_.empty() && !emit(buf_.data(), buf_.size())) {
    buf_.clear();
    savres(7);
  }
  buf_.clear();
}
void record_writer::put(const std::string& s) { put_bytes(s.data(), s.size()); }
void record_writer::put(const char* s) { put_bytes(s, std::strlen(s)); }
void record_writer::put_bytes(const void* p, size_t n) {
  // What is already buffered has to go out first, or the large piece would land ahead of bytes put
  // before it.
  if (n >= (1 << 16)) {  // a large piece (a geometry block) goes straight out
    flush();
    if (!emit(p, n)) savres(7);
    return;
  }
  buf_.append(static_cast<const char*>(p), n);
  if (buf_.size() >= (1 << 16)) flush();
}
void record_writer::put_tag(char tag) { put_bytes(&tag, 1); }
// Integers as zigzag varints: small values take one byte.
void record_writer::put_varint(long long v) { tagged_varint(0, v, false); }
// Zigzag folds the sign into the lowest bit, so 3 becomes 6 and -3 becomes 5; then 7 bits go out
// per byte, lowest first, with the top bit set while more follow. 64 becomes 128 and is stored as
// 0x80 0x01. A 64-bit value needs at most 10 bytes, and the tag makes 11. The buffer size is not
// checked here; callers such as put_int() and end_record() do that.
void record_writer::tagged_varint(char tag, long long v, bool tagged) {
  char b[11];
  int n = 0;
  if (tagged) b[n++] = tag;
  uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  do {
    unsigned char c = static_cast<unsigned char>(z & 0x7f);
    z >>= 7;
    b[n++] = static_cast<char>(z ? c | 0x80 : c);
  } while (z);
  buf_.append(b, n);
}
void record_writer::put_int(long long v) {
  put_varint(v);
  if (buf_.size() >= (1 << 16)) flush();
}
void record_writer::put_real(double d) {
  // Flushing first keeps the tag and earlier fields ahead of the number, which bypasses the
  // buffer.
  if (stream_) {  // a number on its own, so that the stream may reverse its bytes
    flush();
    stream_->write(&d, sizeof d, true);
    return;
  }
  put_bytes(&d, sizeof d);
}
// The byte count goes first and no terminator follows, so the text may hold any bytes, nulls
// included.
void record_writer::put_string(const std::string& s) {
  put_int(static_cast<long long>(s.size()));
  put(s);
}

// Product and date carry their lengths in the text form too, as in "@5 Hello @3 abc", because they
// may contain spaces. The reader takes both from one line, so neither may hold a line break. The
// order of the fields must match record_reader::header().
void record_writer::header(int version, int records, int top_count, const std::string& product, double units,
                           const std::string& date) {
  if (text_) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d %d %d\n@%zu ", text_magic, version, records, top_count, product.size());
    put(buf);
    put(product);
    std::snprintf(buf, sizeof buf, " @%zu ", date.size());
    put(buf);
    put(date);
    put("\n");
    put(real_text(units));
    put("\n");
    return;
  }
  put_bytes(binary_magic, sizeof binary_magic);
  put_int(version);
  put_int(records);
  put_int(top_count);
  put_string(product);
  put_string(date);
  put_real(units);
}

// Records go into the buffer directly, the buffer out once it is large;
// strings and blocks go through put_bytes, reals to a BinaryFile through
// put_real.
void record_writer::begin(const std::string& type) {
  // The type starts the line without a space; each field after it brings its own leading space.
  if (text_) {
    buf_.append(type);
    return;
  }
  // A type's name is written once; later records give its number (runs
  // of records share a type, so the last one is tried first).
  bool fresh = false;
  // Numbers are given in order of first appearance: the types body, face, face, body are written
  // as 0 with its name, 1 with its name, 1, 0. The reader builds the same table and recognises a
  // new type by a number equal to its table's size, so no number may be skipped.
  if (last_type_ < 0 || type != last_name_) {
    auto it = types_.find(type);
    fresh = it == types_.end();
    last_type_ = fresh ? static_cast<int>(types_.size()) : it->second;
    if (fresh) types_.emplace(type, last_type_);
    last_name_ = type;
  }
  tagged_varint(T_TYPE, last_type_, true);
  if (fresh) put_string(type);
}

namespace {
// " <prefix><value>" in the text form.
template <class T>
void text_number(std::string& buf, const char* prefix, T v) {
  // Room for the space, a one-character prefix and the longest number, which is 24 characters for
  // a double. A prefix of "$" and the value -1 give " $-1".
  char b[48];
  char* p = b;
  *p++ = ' ';
  while (*prefix) *p++ = *prefix++;
  p = std::to_chars(p, b + sizeof b, v).ptr;
  buf.append(b, p - b);
}
}  // namespace

void record_writer::integer(long long v) {
  if (text_) return text_number(buf_, "", v);
  tagged_varint(T_INT, v, true);
}

void record_writer::pointer(long long index) {
  if (text_) return text_number(buf_, "$", index);
  tagged_varint(T_POINTER, index, true);
}

void record_writer::real(double d) {
  // A whole value such as 2.0 comes out as "2" and is read back as an INT field; in() accepts that
  // where a real is asked for.
  if (text_) return text_number(buf_, "", d);
  if (stream_) {
    // put_real() flushes the tag just added and then hands the stream the 8 bytes alone.
    put_tag(T_REAL), put_real(d);
    return;
  }
  buf_.push_back(T_REAL);
  buf_.append(reinterpret_cast<const char*>(&d), sizeof d);
}

void record_writer::end_record() {
  if (text_)
    buf_.append(" #\n", 3);
  else
    buf_.push_back(T_END_RECORD);
  // Most fields are appended without a size check, so this is where a buffer grown past 64 KiB is
  // sent out.
  if (buf_.size() >= (1 << 16)) flush();
}

// Replays a collected record through the same calls that write single fields. A block differs
// between the forms: binary stores its bytes in place, while text stores only the size in the line
// and the bytes after it.
void record_writer::record(const stream_record& r) {
  begin(r.type);
  const std::string* block = nullptr;
  for (const stream_field& f : r.fields) switch (f.kind) {
      case stream_field::INT:
        integer(f.i);
        break;
      case stream_field::REAL:
        real(f.d);
        break;
      case stream_field::POINTER:
        pointer(f.i);
        break;
      case stream_field::LOGICAL:
        // The text form takes the letter from the string and the binary form the number, so
        // whoever fills a LOGICAL field must set both.
        if (text_) {
          buf_.push_back(' ');
          buf_.push_back(f.s.empty() ? 'F' : f.s[0]);
        } else {
          tagged_varint(T_LOGICAL, f.i, true);
        }
        break;
      case stream_field::STRING:
        if (text_) {
          // Gives " @5 hello": the reader steps over exactly one space after the length and then
          // takes that many bytes.
          text_number(buf_, "@", f.s.size());
          buf_.push_back(' ');
          put(f.s);
        } else {
          put_tag(T_STRING), put_string(f.s);
        }
        break;
      case stream_field::BLOCK:
        if (text_) {
          text_number(buf_, "&", f.s.size());
          block = &f.s;
        } else {
          put_tag(T_BLOCK), put_string(f.s);
        }
        break;
    }
  end_record();
  // A block "abc" leaves "&3" in the line; after the closing " #" and line break come "abc" and
  // one more line break, which end_fields() checks.
  if (block) {
    put(*block);
    put("\n");
  }
}

void record_writer::end() {
  if (text_) {
    put(end_marker);
    put("\n");
  } else {
    put_tag(T_END_DATA);
  }
  flush();
  // The C library may still hold bytes that fwrite accepted, so a full disk can show up only at
  // this point.
  if (file_ && (std::fflush(file_) != 0 || std::ferror(file_))) savres(7);
}

// --- reader --------------------------------------------------------------------------

void record_reader::fail(int code) { savres(code); }

// getline() allocates and grows this buffer with malloc and realloc, so it must be released with
// free().
record_reader::~record_reader() { std::free(line_buf_); }

int record_reader::get_from_stream() {
  // Unsigned, so that a 0xFF byte comes back as 255 and is not mistaken for EOF.
  unsigned char c;
  return read_raw(&c, 1) == 1 ? c : EOF;
}

size_t record_reader::read_raw(void* p, size_t n, bool swap) {
  // The unlocked read skips the lock on each call, so no other thread may use the file meanwhile.
  // The swap flag has an effect only for a stream.
  if (!stream_) return fread_unlocked(p, 1, n, file_);
  // The count is capped at n so that a stream reporting more than was asked for cannot push
  // callers past their buffer. consumed_ counts stream bytes alone, for the length check in
  // get_string().
  size_t got = std::min(stream_->read(p, n, swap), n);
  consumed_ += static_cast<long long>(got);
  return got;
}

// Returns the line without its line break; a last line lacking one is accepted. The next call
// overwrites the result, so keep a copy if it is needed longer. End of data is an error here,
// which is why header() looks one character ahead.
const std::string& record_reader::line() {
  ssize_t n = getline(&line_buf_, &line_cap_, file_);
  if (n <= 0) fail(1);
  if (line_buf_[n - 1] == '\n') --n;
  line_.assign(line_buf_, n);
  return line_;
}

std::string record_reader::get_bytes(size_t n) {
  // In pieces, so that a damaged length runs into the end of the file
  // instead of a huge allocation.
  std::string s;
  while (s.size() < n) {
    // Pieces are at most 1 MiB, and the old size is noted before the string grows because the new
    // bytes belong there.
    size_t piece = std::min<size_t>(n - s.size(), 1 << 20), at = s.size();
    s.resize(at + piece);
    if (read_raw(&s[at], piece) != piece) fail(1);
  }
  return s;
}

long long record_reader::get_int() {
  uint64_t z = 0;
  // Undoes tagged_varint(): 0x80 0x01 gives 128 and so 64. The tenth byte arrives at shift 63; an
  // eleventh means damage and would shift beyond the 64 bits.
  for (int shift = 0;; shift += 7) {
    int c = get();
    if (c == EOF) fail(1);
    if (shift > 63) fail(2);
    z |= static_cast<uint64_t>(c & 0x7f) << shift;
    if (!(c & 0x80)) break;
  }
  // The second operand is all ones when the lowest bit is set and zero otherwise, so 5 gives 2
  // with its bits inverted, which is -3.
  return static_cast<long long>((z >> 1) ^ (~(z & 1) + 1));
}

double record_reader::get_real() {
  double d;
  if (read_raw(&d, sizeof d, true) != sizeof d) fail(1);
  return d;
}

std::string record_reader::get_string() {
  long long n = get_int();
  // A negative length would turn into a huge size_t, so it is refused before the conversion.
  if (n < 0 || n > (1LL << 40)) fail(2);
  // An application's stream may not tell where its data ends, and its
  // positions are 32-bit: a length that runs past them is damage.
  if (stream_ && n > INT32_MAX - consumed_) fail(2);
  return get_bytes(static_cast<size_t>(n));
}

namespace {
// The whole range must be used up and the value must fit. "1.5" is refused at its point, which is
// how next() tells reals from integers.
bool parse_ll(const char* s, const char* e, long long& v) {
  if (s == e) return false;
  auto r = std::from_chars(s, e, v);
  return r.ec == std::errc() && r.ptr == e;
}
bool parse_ll(const char* s, long long& v) { return parse_ll(s, s + std::strlen(s), v); }
bool parse_real(const char* s, double& v) {
  if (!*s) return false;
  char* end;
  v = std::strtod(s, &end);
  return !*end;
}
// Splits the next space-separated token off s at position p.
std::string token(const std::string& s, size_t& p) {
  while (p < s.size() && s[p] == ' ') ++p;
  // On return p stands on the space after the token, or at the end; an empty result means that
  // nothing was left.
  size_t start = p;
  while (p < s.size() && s[p] != ' ') ++p;
  return s.substr(start, p - start);
}
}  // namespace

bool record_reader::header(header_info& h) {
  if (!text_) {
    char magic[sizeof binary_magic];
    size_t n = read_raw(magic, sizeof magic);
    // No bytes at all is the normal end when several lists follow one another, and gives false. A
    // file that yields nothing without reaching its end has had a read error and fails below, as
    // does a partial magic.
    if (n == 0 && (stream_ || std::feof(file_))) return false;
    if (n != sizeof magic || std::memcmp(magic, binary_magic, sizeof magic) != 0) fail(0);
    h.version = static_cast<int>(get_int());
    h.records = static_cast<int>(get_int());
    h.top_count = static_cast<int>(get_int());
    h.product = get_string();
    h.date = get_string();
    h.units = get_real();
    return true;
  }
  // One character is read and put back to tell a clean end of the file from a header that is cut
  // short.
  int c = get();
  if (c == EOF) return false;
  std::ungetc(c, file_);
  std::string first = line();
  size_t p = 0;
  long long version = 0, records = 0, top = 0;
  if (token(first, p) != text_magic || !parse_ll(token(first, p).c_str(), version) ||
      !parse_ll(token(first, p).c_str(), records) || !parse_ll(token(first, p).c_str(), top))
    fail(0);
  h.version = static_cast<int>(version);
  h.records = static_cast<int>(records);
  h.top_count = static_cast<int>(top);
  std::string info = line();
  p = 0;
  // In "@5 Hello @3 abc" the token "@5" leaves p at 2, the increment moves it to 3, and the 5
  // bytes up to 8 are taken. Skipping just one space keeps any spaces with which the value itself
  // begins.
  auto text_field = [&](std::string& out) {
    std::string t = token(info, p);
    long long n = 0;
    if (t.size() < 2 || t[0] != '@' || !parse_ll(t.c_str() + 1, n) || n < 0) fail(0);
    ++p;
    if (p + n > info.size()) fail(0);
    out = info.substr(p, n);
    p += n;
  };
  text_field(h.product);
  text_field(h.date);
  if (!parse_real(line().c_str(), h.units)) fail(0);
  return true;
}

// A record is read field by field: begin() takes its type, next() each
// field, end_fields() reads what follows the fields of a text record (the
// bytes of its blocks); record() reads a whole record in the same steps.
bool record_reader::begin(std::string& type) {
  type.clear();
  blocks_.clear();
  if (text_) {
    const std::string& l = line();
    // These point into line_, so line() must not be called again until the record's fields have
    // been read.
    cur_ = l.data();
    end_ = cur_ + l.size();
    const char *b, *e;
    next_token(b, e);
    type.assign(b, e);
    // The end marker stands where a type would, so false means the list is finished, while an
    // empty line is damage.
    if (type == end_marker) return false;
    if (type.empty()) fail(2);
    return true;
  }
  int tag = get();
  if (tag == EOF) fail(1);
  if (tag == T_END_DATA) return false;
  if (tag != T_TYPE) fail(2);
  long long id = get_int();
  // A number equal to the table size announces a new type whose name follows; a larger one has no
  // name to refer to.
  if (id < 0 || id > static_cast<long long>(types_.size())) fail(2);
  if (id == static_cast<long long>(types_.size())) types_.push_back(get_string());
  type = types_[id];
  return true;
}

void record_reader::next_token(const char*& b, const char*& e) {
  while (cur_ < end_ && *cur_ == ' ') ++cur_;
  b = cur_;
  while (cur_ < end_ && *cur_ != ' ') ++cur_;
  e = cur_;
}

// Returns false at the end of the record. Text fields are told apart by their first character, a
// lone T or F, and then by trying an integer before a real; digits too large for an integer
// therefore become a REAL.
bool record_reader::next(stream_field& f) {
  f.s.clear();
  if (text_) {
    const char *b, *e;
    next_token(b, e);
    if (b == e) fail(2);  // a record ends with "#"
    if (e - b == 1 && *b == '#') return false;
    long long n = 0;
    if (*b == '$') {
      f.kind = stream_field::POINTER;
      if (!parse_ll(b + 1, e, f.i)) fail(2);
    } else if (*b == '@') {
      f.kind = stream_field::STRING;
      if (!parse_ll(b + 1, e, n) || n < 0) fail(2);
      ++cur_;
      // If the line stops right after the length, cur_ is now one past end_ and the difference is
      // -1, so even a length of 0 fails here.
      if (n > end_ - cur_) fail(2);
      f.s.assign(cur_, n);
      cur_ += n;
    } else if (*b == '&') {
      f.kind = stream_field::BLOCK;
      if (!parse_ll(b + 1, e, n) || n < 0 || n > (1LL << 40)) fail(2);
      f.i = n;
      // Only the size is known at this point; end_fields() fetches the bytes once the line is
      // done.
      blocks_.push_back(static_cast<size_t>(n));
    } else if (e - b == 1 && (*b == 'T' || *b == 'F')) {
      f.kind = stream_field::LOGICAL;
      f.s.assign(1, *b);
    } else if (parse_ll(b, e, f.i)) {
      f.kind = stream_field::INT;
    } else {
      f.kind = stream_field::REAL;
      auto res = std::from_chars(b, e, f.d);
      if (res.ec != std::errc() || res.ptr != e) fail(2);
    }
    return true;
  }
  int tag = get();
  if (tag == EOF) fail(1);
  switch (tag) {
    case T_END_RECORD:
      return false;
    case T_INT:
      f.kind = stream_field::INT, f.i = get_int();
      break;
    case T_REAL:
      f.kind = stream_field::REAL, f.d = get_real();
      break;
    case T_STRING:
      f.kind = stream_field::STRING, f.s = get_string();
      break;
    case T_LOGICAL:
      f.kind = stream_field::LOGICAL;
      // Stored as the same letter the text form gives, so read_logical() need not know the form.
      f.s.assign(1, get_int() ? 'T' : 'F');
      break;
    case T_POINTER:
      f.kind = stream_field::POINTER, f.i = get_int();
      break;
    case T_BLOCK:
      f.kind = stream_field::BLOCK, f.s = get_string();
      break;
    default:
      // A type or end-of-data tag inside a record also ends up here, since a record has to be
      // closed first.
      fail(2);
  }
  return true;
}

// Hands the remembered sizes to the BLOCK fields in order. With no fields given the bytes are
// still consumed, so that the next record starts in the right place. Binary records return at
// once, as next() has already read their blocks.
void record_reader::end_fields(std::vector<stream_field>* fields) {
  if (blocks_.empty()) return;
  size_t k = 0;
  for (size_t n : blocks_) {
    std::string bytes = get_bytes(n);
    if (get() != '\n') fail(2);
    if (!fields) continue;
    while (k < fields->size() && (*fields)[k].kind != stream_field::BLOCK) ++k;
    if (k < fields->size()) (*fields)[k++].s = std::move(bytes);
  }
  blocks_.clear();
}

void record_reader::rest(stream_record& r) {
  size_t used = 0;  // the record's fields are reused from the last record
  for (;; ++used) {
    if (used == r.fields.size()) r.fields.emplace_back();
    if (!next(r.fields[used])) break;
  }
  // Drops the slot in which next() met the end of the record, and any left from a longer record
  // before it.
  r.fields.resize(used);
  end_fields(&r.fields);
}

bool record_reader::record(stream_record& r) {
  // On false the type may hold the end marker, so callers must go by the result and not by the
  // type.
  if (!begin(r.type)) return false;
  rest(r);
  return true;
}

// --- field writers ----------------------------------------------------------------------

namespace {
// Fields may be written only between ENTITY::save_begin() and ENTITY::save_end(); outside them
// this raises an error.
stream_record& out() {
  if (!g_save || !g_save->in_record) savres(8);
  return g_save->current;
}
// The next field of the record, its slot (and string's storage) reused.
stream_field& add(stream_field::kind_t kind) {
  // used counts the fields of this record, while the vector may still be longer from an earlier
  // one. The returned reference lasts only until the next add(), which may move the vector. The
  // numbers in a reused slot are stale until the caller sets them.
  std::vector<stream_field>& fields = out().fields;
  if (g_save->used == fields.size()) fields.emplace_back();
  stream_field& f = fields[g_save->used++];
  f.kind = kind;
  f.s.clear();
  return f;
}
}  // namespace

void write_int(int value) { add(stream_field::INT).i = value; }
void write_long(long value) { add(stream_field::INT).i = value; }
void write_real(double value) { add(stream_field::REAL).d = value; }
void write_logical(bool value, const char*, const char*) {
  stream_field& f = add(stream_field::LOGICAL);
  f.i = value ? 1 : 0;
  f.s.assign(1, value ? 'T' : 'F');
}
// A null text is stored as an empty string, so the two cannot be told apart after reading.
void write_string(const char* text) { add(stream_field::STRING).s = text ? text : ""; }
void write_position(const position& p) {
  for (int i = 0; i < 3; ++i) write_real(p.coordinate(i));
}
void write_vector(const vector& v) {
  for (int i = 0; i < 3; ++i) write_real(v.component(i));
}
void write_interval(const interval& i) {
  write_real(i.start_pt());
  write_real(i.end_pt());
}
// Entities are stored as their index in the list being saved, and null as -1.
void write_ptr(const ENTITY* e, ENTITY_LIST& list) { add(stream_field::POINTER).i = e ? list.lookup(e) : -1; }
void write_block(std::string bytes) { add(stream_field::BLOCK).s = std::move(bytes); }

void write_id_level(const char* name, int level) {
  // Called only for its check that a record is open.
  out();
  g_save->levels.emplace_back(level, name ? name : "");
}

void ENTITY::save_begin(int) const {
  if (!g_save) savres(8);
  g_save->current.type.clear();
  // The fields themselves stay in place so that add() can reuse their storage.
  g_save->used = 0;
  g_save->levels.clear();
  g_save->in_record = true;
}

void ENTITY::save_end(ENTITY_LIST&) const {
  if (!g_save || !g_save->in_record) savres(8);
  // The type: level names, most derived first (most records have one).
  auto& levels = g_save->levels;
  std::string& type = g_save->current.type;
  // A single named level needs no sorting and is copied as it is.
  if (levels.size() == 1 && *levels[0].second) {
    type = levels[0].second;
  } else {
    // Levels "a" at 1 and "b" at 2 give the type "b-a", whatever order they were written in. With
    // no level names, type_name() supplies the type below.
    std::stable_sort(levels.begin(), levels.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [level, name] : levels) {
      if (!type.empty()) type += '-';
      type += name;
    }
    if (type.empty()) type = type_name();
  }
  // Removes fields left over from a longer earlier record, which would otherwise be written with
  // this one.
  g_save->current.fields.resize(g_save->used);
  g_save->in_record = false;
}

// --- field readers -------------------------------------------------------------------------

namespace {
// Takes the fields strictly in order, so a reader must ask for them in the sequence and kinds in
// which they were written. Running out of fields or meeting another kind is an error.
const stream_field& in(stream_field::kind_t kind) {
  if (!g_restore || !g_restore->current) savres(8);
  const auto& fields = g_restore->current->fields;
  if (g_restore->next >= fields.size()) savres(2);
  const stream_field& f = fields[g_restore->next++];
  if (f.kind != kind && !(kind == stream_field::REAL && f.kind == stream_field::INT)) savres(2);
  return f;
}
}  // namespace

int read_int() {
  const stream_field& f = in(stream_field::INT);
  // write_long() stores the same kind of field, so the value may be too wide for an int.
  if (f.i < INT32_MIN || f.i > INT32_MAX) savres(2);
  return static_cast<int>(f.i);
}
long read_long() { return static_cast<long>(in(stream_field::INT).i); }
double read_real() {
  const stream_field& f = in(stream_field::REAL);
  return f.kind == stream_field::INT ? static_cast<double>(f.i) : f.d;
}
bool read_logical(const char*, const char*) { return in(stream_field::LOGICAL).s == "T"; }
// The pointer leads into the current record's field and is good only until that record is reused
// or changed.
const char* read_string() { return in(stream_field::STRING).s.c_str(); }
position read_position() {
  // Separate declarations fix the order of the reads; as arguments of one call they could be
  // evaluated in any order and mix up the coordinates.
  double x = read_real(), y = read_real(), z = read_real();
  return position(x, y, z);
}
vector read_vector() {
  double x = read_real(), y = read_real(), z = read_real();
  return vector(x, y, z);
}
interval read_interval() {
  double a = read_real(), b = read_real();
  return interval(a, b);
}
ENTITY* read_ptr() {
  const stream_field& f = in(stream_field::POINTER);
  if (f.i < -1 || f.i > INT32_MAX) savres(4);
  // When a list is supplied, the indices of the non-null references in the record are gathered
  // there as they are read.
  if (g_restore->pointers && f.i >= 0) g_restore->pointers->push_back(static_cast<int>(f.i));
  return index_to_ptr(static_cast<int>(f.i));
}
const std::string& read_block() { return in(stream_field::BLOCK).s; }
// Moves the bytes out instead of copying a large block, so the field must not be read again. in()
// gives only a const field, hence the caller passes the record, which must be the one being read.
// in() has already advanced, so the block is at next - 1.
std::string take_block(stream_record& record) {
  in(stream_field::BLOCK);
  if (g_restore->current != &record) savres(8);
  return std::move(record.fields[g_restore->next - 1].s);
}
// Lets a reader test for optional fields at the end of a record before asking, since in() raises
// an error when none are left.
bool more_fields() { return g_restore && g_restore->current && g_restore->next < g_restore->current->fields.size(); }
