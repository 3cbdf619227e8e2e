// A crossing table: what netlayer's native and managed halves exchange, one
// line per crossing, and the structs they pass by address.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace abigen {

// The kinds that may cross: all blittable. Status is the host's status (an
// int32 on the wire): a call's status result goes through Interop.Check, a
// callback's is the status a thrown managed host exception carries. Text is a
// result only: host text the host keeps, copied into a managed string.
// Bool is an int32 on the wire, 0 or 1. A struct argument crosses by address
// in three ways: as a raw pointer (S*), by value (S, StructArg) and by
// reference (S&, StructRef); StructValue is a struct result the host returns
// by value, copied out. Buffer and OvString are out-values only: a wide buffer
// the host allocated, and the text of an OvString the host filled; both reach
// the managed side as a host buffer, copied into a string and freed with
// ovutDelBuffer, also when the call fails.
enum class Kind { Void, I32, I64, Id, F64, Ptr, Handle, Str, StructPtr, Status, Text, Bool, StructRef, StructValue,
                  StructArg, Buffer, OvString };

struct Type {
  Kind kind = Kind::Void;
  std::string name;  // the C++ class of a Ptr ("OvDbObject"), the struct of a StructPtr
};

struct Param {
  Type type;
  std::string name;
  bool out = false;  // "out kind name": the host fills it through a reference
};

struct Field {
  Type type;
  std::string name;
  std::string hostField;  // of a host value: the C++ member at this offset, if it is public
  int offset = 0;
};

// A struct declared in the table; a host value ("struct Point = OvGePoint { f64
// x = x; }") is a managed type written by hand over a host class, whose layout
// both sides check, and is not generated.
struct Struct {
  std::string name;
  std::string hostName;  // the C++ type; the name itself unless a host value
  bool hostValue = false;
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
  std::string hostClass; // "OvRxObject" of "OvRxObject::clone": a member call
  bool self = false;     // a member call on an object, passed first as `self`
  std::vector<Param> params;
  Type result;
  int line = 0;
};

// A managed enumeration generated from one of the host's X-macro lists,
// "X(Name, value)" per line.
struct EnumMember {
  std::string name;
  int64_t value = 0;
};

struct Enumeration {
  std::string name;    // managed name, "ErrorStatus"
  std::string macro;   // the list, "VORN_ERROR_STATUS_LIST"
  std::string header;  // where it is defined, "host/errorstatus.h"
  std::vector<EnumMember> members;
  int line = 0;
};

// A wrapper factory: the managed type that wraps objects of a host class.
struct Factory {
  std::string hostClass;
  std::string managedType;  // qualified, "Orvane.Tessaro.Runtime.ImpRXObject"
  int line = 0;
};

struct Table {
  std::string library;    // the native module the managed side imports
  std::string prefix;     // names the generated class and exports
  std::string csNamespace;
  std::vector<std::string> headers;
  std::vector<Struct> structs;
  std::vector<Enumeration> enums;
  std::vector<Crossing> crossings;
  std::vector<Factory> factories;
};

class TableError : public std::runtime_error {
 public:
  TableError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message) {}
};

// Reads a header an enum line names; throws std::runtime_error when it cannot.
using HeaderReader = std::function<std::string(const std::string& header)>;

// Parses a table; throws TableError naming the line of the first fault.
Table parseTable(const std::string& text, const HeaderReader& readHeader = {});

// The members of the X-macro list `macro` in a header's text, in order.
std::vector<EnumMember> parseMacroList(const std::string& header, const std::string& macro);

}  // namespace abigen
