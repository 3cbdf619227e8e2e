#include <set>
#include <sstream>
#include <vector>

#include "tools/abigen/emit.h"

namespace abigen {
namespace {

// Types of the raw import and of the trampolines: all blittable.
std::string rawType(const Type& t, bool trampoline) {
  switch (t.kind) {
    case Kind::Void: return "void";
    case Kind::I32:
    case Kind::Status:
    case Kind::Bool: return "int";
    case Kind::I64:
    case Kind::Id: return "long";
    case Kind::F64: return "double";
    case Kind::Ptr:
    case Kind::Handle:
    case Kind::Text:
    case Kind::Buffer:
    case Kind::OvString: return "nint";
    case Kind::Str: return trampoline ? "char*" : "string";
    case Kind::StructPtr:
    case Kind::StructArg:
    case Kind::StructRef: return t.name + "*";
    case Kind::StructValue: return t.name;
  }
  return "void";
}

std::string fieldType(const Type& t) { return rawType(t, false); }

// What a checked call returns: a status is checked, not returned; host text is copied.
std::string wrapperType(const Type& t) {
  if (t.kind == Kind::Status) return "void";
  if (t.kind == Kind::Text) return "string";
  if (t.kind == Kind::Bool) return "bool";
  return rawType(t, false);
}

const char* const kRuntime = "global::Orvane.Tessaro.Runtime.";

// A table's name as a C# identifier: keywords get the verbatim prefix.
std::string csName(const std::string& name) {
  static const std::set<std::string> keywords = {
      "abstract", "as",       "base",      "bool",     "break",    "byte",     "case",     "catch",      "char",
      "checked",  "class",    "const",     "continue", "decimal",  "default",  "delegate", "do",         "double",
      "else",     "enum",     "event",     "explicit", "extern",   "false",    "finally",  "fixed",      "float",
      "for",      "foreach",  "goto",      "if",       "implicit", "in",       "int",      "interface",  "internal",
      "is",       "lock",     "long",      "namespace", "new",     "null",     "object",   "operator",   "out",
      "override", "params",   "private",   "protected", "public",  "readonly", "ref",      "return",     "sbyte",
      "sealed",   "short",    "sizeof",    "stackalloc", "static", "string",   "struct",   "switch",     "this",
      "throw",    "true",     "try",       "typeof",   "uint",     "ulong",    "unchecked", "unsafe",    "ushort",
      "using",    "virtual",  "void",      "volatile", "while"};
  return keywords.count(name) != 0 ? "@" + name : name;
}

std::string slotName(const Crossing& c) { return c.owner + "_" + c.member; }

std::string rawParams(const Crossing& c, bool trampoline) {
  std::string out = c.self ? "nint self" : "";
  for (const Param& p : c.params) {
    if (!out.empty()) out += ", ";
    out += rawType(p.type, trampoline) + (p.out && p.type.kind != Kind::StructArg ? "* " : " ") + csName(p.name);
  }
  if (c.result.kind != Kind::Void) {
    if (!out.empty()) out += ", ";
    out += rawType(c.result, trampoline) + "* result";
  }
  return out;
}

std::string pointerType(const Crossing& c) {
  std::string out = "delegate* unmanaged<";
  for (const Param& p : c.params) out += rawType(p.type, true) + (p.out ? "*, " : ", ");
  if (c.result.kind != Kind::Void) out += rawType(c.result, true) + "*, ";
  return out + "int>";
}

bool isHostText(const Type& t) { return t.kind == Kind::Buffer || t.kind == Kind::OvString; }

// A host value's hand-written managed type passes its own address by reference.
bool isHostValue(const Table& table, const Type& t) {
  for (const Struct& s : table.structs)
    if (s.name == t.name) return s.hostValue;
  return false;
}

// A struct argument the checked call takes as a managed value and pins itself.
bool pinned(const Table& table, const Type& t) {
  return t.kind == Kind::StructArg || (t.kind == Kind::StructRef && !isHostValue(table, t));
}

// The managed type of an argument or out-value of a checked call.
std::string wrapperArgType(const Table& table, const Type& t) {
  if (t.kind == Kind::Bool) return "bool";
  if (isHostText(t)) return "string";
  if (pinned(table, t)) return t.name;
  return rawType(t, false);
}

// A checked call: out-values through locals, structs by address, host
// buffers freed in a finally block whatever the call and the checks do.
void emitWrapper(std::ostringstream& o, const Table& table, const Crossing& c) {
  std::string args = c.self ? "nint self" : "";
  std::string call = c.self ? "self" : "";
  std::vector<const Param*> refs;
  bool buffers = false;
  for (const Param& p : c.params) {
    std::string name = csName(p.name);
    bool byRef = p.type.kind == Kind::StructRef && pinned(table, p.type);
    std::string mode = p.out ? "out " : byRef ? "ref " : "";
    args += (args.empty() ? "" : ", ") + mode + wrapperArgType(table, p.type) + " " + name;
    std::string value = name;
    if (p.out) value = "&" + p.name + "_";
    else if (p.type.kind == Kind::Bool) value = name + " ? 1 : 0";
    else if (p.type.kind == Kind::StructArg) value = "&" + name;
    else if (byRef) value = "p_" + p.name, refs.push_back(&p);
    call += (call.empty() ? "" : ", ") + value;
    buffers = buffers || (p.out && isHostText(p.type));
  }
  o << "    internal static " << wrapperType(c.result) << " " << slotName(c) << "(" << args << ")\n    {\n";
  std::string in = "        ";
  for (const Param& p : c.params) {
    if (!p.out) continue;
    std::string local = p.type.kind == Kind::Bool ? "int" : p.type.kind == Kind::StructArg ? p.type.name
                                                                                               : rawType(p.type, false);
    o << in << local << " " << p.name << "_ = default;\n";
  }
  if (c.result.kind != Kind::Void) {
    o << in << rawType(c.result, false) << " result;\n";
    call += std::string(call.empty() ? "" : ", ") + "&result";
  }
  for (const Param* p : refs) {
    o << in << "fixed (" << p->type.name << "* p_" << p->name << " = &" << csName(p->name) << ")\n";
  }
  if (!refs.empty()) o << in << "{\n", in += "    ";
  if (buffers) o << in << "try\n" << in << "{\n", in += "    ";
  o << in << "Boundary.Call();\n" << in << "Check(" << slotName(c) << "_(" << call << "));\n";
  if (c.result.kind == Kind::Status) o << in << kRuntime << "Interop.Check(result);\n";
  for (const Param& p : c.params) {
    if (!p.out) continue;
    o << in << csName(p.name) << " = ";
    if (p.type.kind == Kind::Bool) o << p.name << "_ != 0;\n";
    else if (isHostText(p.type)) o << "Boundary.WcharToString(" << p.name << "_);\n";
    else o << p.name << "_;\n";
  }
  if (c.result.kind == Kind::Text) o << in << "return result == 0 ? string.Empty : new string((char*)result);\n";
  else if (c.result.kind == Kind::Bool) o << in << "return result != 0;\n";
  else if (c.result.kind != Kind::Void && c.result.kind != Kind::Status) o << in << "return result;\n";
  if (buffers) {
    in.resize(in.size() - 4);
    o << in << "}\n" << in << "finally\n" << in << "{\n";
    for (const Param& p : c.params)
      if (p.out && isHostText(p.type)) o << in << "    Boundary.FreeHostBuffer(" << p.name << "_);\n";
    o << in << "}\n";
  }
  if (!refs.empty()) o << "        }\n";
  o << "    }\n";
}

}  // namespace

std::string emitCSharp(const Table& table, const std::string& tableName) {
  std::ostringstream o;
  o << "// Generated by abigen from " << tableName << ". Do not edit.\n";
  o << "#nullable enable\nusing System;\nusing System.Runtime.CompilerServices;\nusing System.Runtime.InteropServices;\n"
       "using Orvane.Tessaro.Runtime.Crossing;\n\nnamespace "
    << table.csNamespace << ";\n\n";

  for (const Enumeration& e : table.enums) {
    o << "// The host's list " << e.macro << " (" << e.header << "), in its order.\npublic enum " << e.name << "\n{\n";
    for (const EnumMember& m : e.members) o << "    " << csName(m.name) << " = " << m.value << ",\n";
    o << "}\n\n";
  }

  for (const Struct& s : table.structs) {
    if (s.hostValue) continue;  // written by hand; VerifyLayouts checks it
    o << "[StructLayout(LayoutKind.Explicit, Size = " << s.size << ")]\ninternal struct " << s.name << "\n{\n";
    for (const Field& f : s.fields)
      o << "    [FieldOffset(" << f.offset << ")] public " << fieldType(f.type) << " " << csName(f.name) << ";\n";
    o << "}\n\n";
  }

  o << "internal static unsafe partial class " << table.prefix << "\n{\n";
  o << "    internal const string Library = \"" << table.library << "\";\n\n";
  if (!table.factories.empty()) {
    o << "    // The wrapper factories: the managed type of each host class.\n";
    o << "    internal static readonly (string HostClass, Type Wrapper)[] Factories =\n    [\n";
    for (const Factory& f : table.factories)
      o << "        (\"" << f.hostClass << "\", typeof(global::" << f.managedType << ")),\n";
    o << "    ];\n\n";
  }

  o << "    // Checks that the runtime lays the structs out as the table and the C++ side do.\n";
  o << "    internal static void VerifyLayouts()\n    {\n";
  for (const Struct& s : table.structs) {
    o << "        Boundary.CheckLayout(\"" << s.name << "\", Unsafe.SizeOf<" << s.name << ">(), " << s.size << ");\n";
    for (const Field& f : s.fields)
      o << "        Boundary.CheckLayout(\"" << s.name << "." << f.name << "\", (int)Marshal.OffsetOf<" << s.name
        << ">(\"" << f.name << "\"), " << f.offset << ");\n";
  }
  o << "    }\n\n";

  int count = 1;
  for (const Crossing& c : table.crossings) count += c.callback ? 1 : 0;
  o << "    // Checks the layouts and hands the trampolines to the native side.\n";
  o << "    internal static void Initialize()\n    {\n        VerifyLayouts();\n";
  o << "        void** callbacks = stackalloc void*[" << count << "];\n";
  o << "        callbacks[0] = (delegate* unmanaged<nint, int>)&FreeHandle_;\n";
  int slot = 1;
  for (const Crossing& c : table.crossings)
    if (c.callback) o << "        callbacks[" << slot++ << "] = (" << pointerType(c) << ")&" << slotName(c) << "_;\n";
  o << "        Boundary.Call();\n        Check(Register_(callbacks, " << count << "));\n    }\n\n";

  o << "    // After every call into the native side: rethrows what a trampoline kept, else fails on a status.\n";
  o << "    private static void Check(int status)\n    {\n"
       "        Boundary.Return();\n"
       "        if (status != Boundary.Ok || Boundary.HasPending)\n"
       "            Boundary.Fail(status, status is Boundary.NativeException or Boundary.NotImplemented\n"
       "                ? Marshal.PtrToStringUTF8(LastError_()) : null);\n"
       "    }\n\n";
  o << "    [LibraryImport(Library, EntryPoint = \"abi_" << table.prefix << "_register\")]\n"
    << "    private static partial int Register_(void** callbacks, int count);\n\n";
  o << "    [LibraryImport(Library, EntryPoint = \"abi_" << table.prefix << "_last_error\")]\n"
    << "    private static partial nint LastError_();\n\n";

  o << "    [UnmanagedCallersOnly]\n    private static int FreeHandle_(nint handle)\n    {\n"
       "        try { Boundary.FreeOwner(handle); return Boundary.Ok; }\n"
       "        catch (global::System.Exception e) { return Boundary.Keep(e); }\n    }\n";

  for (const Crossing& c : table.crossings) {
    o << "\n";
    if (!c.callback) {
      bool hasStr = false;
      for (const Param& p : c.params) hasStr = hasStr || p.type.kind == Kind::Str;
      o << "    [LibraryImport(Library, EntryPoint = \"abi_" << table.prefix << "_" << slotName(c) << "\""
        << (hasStr ? ", StringMarshalling = StringMarshalling.Utf16" : "") << ")]\n";
      o << "    private static partial int " << slotName(c) << "_(" << rawParams(c, false) << ");\n\n";
      emitWrapper(o, table, c);
      continue;
    }
    o << "    [UnmanagedCallersOnly]\n    private static int " << slotName(c) << "_(" << rawParams(c, true) << ")\n"
      << "    {\n        try\n        {\n            Boundary.Enter();\n            ";
    if (c.result.kind == Kind::Status) o << "*result = (int)";
    else if (c.result.kind != Kind::Void) o << "*result = ";
    o << "Boundary.Owner<" << c.owner << ">(" << csName(c.params[0].name) << ")." << c.member << "(";
    for (size_t i = 1; i < c.params.size(); ++i) {
      const Param& p = c.params[i];
      if (i > 1) o << ", ";
      if (p.type.kind == Kind::Str) o << "new string(" << csName(p.name) << ")";
      else if (p.type.kind == Kind::StructArg) o << "*" << csName(p.name);
      else if (p.type.kind == Kind::StructRef) o << "ref *" << csName(p.name);
      else if (p.type.kind == Kind::Bool) o << csName(p.name) << " != 0";
      else o << csName(p.name);
    }
    o << ")" << (c.result.kind == Kind::Bool ? " ? 1 : 0" : "") << ";\n            return Boundary.Ok;\n        }\n";
    // A status callback answers with the status of a thrown host exception; nothing is kept.
    if (c.result.kind == Kind::Status)
      o << "        catch (" << kRuntime << "Exception e)\n        {\n            *result = (int)e.ErrorStatus;\n"
        << "            return Boundary.Ok;\n        }\n";
    o << "        catch (global::System.Exception e) { return Boundary.Keep(e); }\n    }\n";
  }
  o << "}\n";
  return o.str();
}

}  // namespace abigen
