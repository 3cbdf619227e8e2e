// A crossing table: what netlayer's native and managed halves exchange, one
// line per crossing, and the structs they pass by address.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace abigen {

// The kinds that may cross: all blittable.
enum class Kind { Void, I32, I64, Id, F64, Ptr, Handle, Str, StructPtr };

struct Type {
  Kind kind = Kind::Void;
  std::string name;  // the C++ class of a Ptr ("OvDbObject"), the struct of a StructPtr
};

struct Param {
  Type type;
  std::string name;
};

struct Field {
  Type type;
  std::string name;
  int offset = 0;
};

struct Struct {
  std::string name;
  std::vector<Field> fields;
  int size = 0;
  int line = 0;
};

// A managed member that calls the host (call) or that the host calls (callback).
struct Crossing {
  bool callback = false;
  std::string owner;     // managed class, "TestObject"
  std::string member;    // managed member, "Audit"
  std::string hostCall;  // the host function a call reaches (calls only)
  std::vector<Param> params;
  Type result;
  int line = 0;
};

struct Table {
  std::string library;    // the native module the managed side imports
  std::string prefix;     // names the generated class and exports
  std::string csNamespace;
  std::vector<std::string> headers;
  std::vector<Struct> structs;
  std::vector<Crossing> crossings;
};

class TableError : public std::runtime_error {
 public:
  TableError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message) {}
};

// Parses a table; throws TableError naming the line of the first fault.
Table parseTable(const std::string& text);

}  // namespace abigen
