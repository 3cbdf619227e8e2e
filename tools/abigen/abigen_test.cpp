#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/abigen/emit.h"

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(std::string(ABIGEN_TESTDATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readHeader(const std::string& header) {
  std::string text = readFile(header);
  if (text.empty()) throw std::runtime_error("cannot find header '" + header + "'");
  return text;
}

TEST(AbigenOutput, MatchesTheGoldenFilesOnBothSides) {
  abigen::Table table = abigen::parseTable(readFile("sample.abi"), readHeader);
  EXPECT_EQ(abigen::emitCppHeader(table, "sample.abi"), readFile("sample_abi.h.golden"));
  EXPECT_EQ(abigen::emitCppSource(table, "sample.abi", "SampleAbi_abi.h"), readFile("sample_abi.cpp.golden"));
  EXPECT_EQ(abigen::emitCSharp(table, "sample.abi"), readFile("sample.g.cs.golden"));
}

TEST(AbigenTable, LaysStructsOutWithNaturalAlignment) {
  abigen::Table table = abigen::parseTable(
      "library a.dll\nprefix P\nnamespace N\n"
      "struct S { i32 a; f64 b; i32 c; }\nstruct T { i32 a; i32 b; }\nstruct U { ptr p; i32 n; }\n");
  ASSERT_EQ(table.structs.size(), 3u);
  const abigen::Struct& s = table.structs[0];
  EXPECT_EQ(s.fields[0].offset, 0);
  EXPECT_EQ(s.fields[1].offset, 8);
  EXPECT_EQ(s.fields[2].offset, 16);
  EXPECT_EQ(s.size, 24);
  EXPECT_EQ(table.structs[1].size, 8);
  EXPECT_EQ(table.structs[2].size, 16);
}

TEST(AbigenTable, ReadsAnXMacroListInOrderWithSharedAndNegativeValues) {
  abigen::Table table = abigen::parseTable(
      "library a.dll\nprefix P\nnamespace N\nenum S = SAMPLE_STATUS_LIST in sample_status.h\n", readHeader);
  ASSERT_EQ(table.enums.size(), 1u);
  const std::vector<abigen::EnumMember>& m = table.enums[0].members;
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].name, "Fine");
  EXPECT_EQ(m[1].value, 7);
  EXPECT_EQ(m[2].name, "AlsoBroken");
  EXPECT_EQ(m[2].value, 7);
  EXPECT_EQ(m[3].value, -2);
  // The list ends with its last continued line: the next macro is not read.
  EXPECT_TRUE(abigen::parseMacroList("#define L(X) \\\n  X(A, 1)\nX(B, 2)\n", "L").size() == 1);
}

TEST(AbigenTable, RefusesWhatCannotCrossNamingTheLine) {
  const std::string head = "library a.dll\nprefix P\nnamespace N\n";
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"call A.B = f(u8 flag) -> void\n", "line 4: 'u8' is not a kind"},
      {"struct S { bool b; }\n", "line 4: 'bool' is not a kind"},
      {"call A.B = f() -> str\n", "line 4: 'str' is not a kind"},
      {"call A.B = f(Missing* m) -> void\n", "line 4: struct 'Missing' is not declared above"},
      {"struct S { str s; }\n", "line 4: 'str' is not a kind"},
      {"struct S { }\n", "line 4: struct 'S' has no fields"},
      {"call A.B = f(Missing& m) -> void\n", "line 4: struct 'Missing' is not declared above"},
      {"struct P = OvP { f64 x y; }\n", "line 4: a field of a host value is written"},
      {"struct P { f64 x = y; }\n", "line 4: a field is written 'kind name'"},
      {"call A.B = f() -> Missing\n", "line 4: 'Missing' is not a kind"},
      {"call A.B = f() -> void\ncall A.B = g() -> void\n", "line 5: 'A.B' crosses twice"},
      {"callback A.B(ptr p) -> void\n", "line 4: a callback's first argument is the handle"},
      {"call A.B f() -> void\n", "line 4: a call names its host function"},
      {"call A.B = f(i32 x, i32 x) -> void\n", "line 4: argument 'x' given twice"},
      {"call A.B = f(i32 result) -> void\n", "line 4: 'result' is a name the generator uses"},
      {"call AB = f() -> void\n", "line 4: the managed member is written 'Class.Member'"},
      {"frobnicate\n", "line 4: unknown line 'frobnicate'"},
      {"prefix Q\n", "line 4: prefix given twice"},
      {"call A.B = f(ptr delete) -> void\n", "line 4: 'delete' is a C++ keyword"},
      {"call A.B = f(text t) -> void\n", "line 4: 'text' is not a kind"},
      {"call A.B = f(self) -> void\n", "line 4: 'self' is the first argument of a member call"},
      {"call A.B = C::f(i32 n, self) -> void\n", "line 4: 'self' is the first argument of a member call"},
      {"factory OvX = Y\nfactory OvX = Z\n", "line 5: host class 'OvX' has two factories"},
      {"factory OvX\n", "line 4: a factory is written"},
      {"struct S { status s; }\n", "line 4: 'status' is not a kind"},
      {"enum E = SAMPLE_STATUS_LIST sample_status.h\n", "line 4: an enum is written"},
      {"enum E = NO_SUCH_LIST in sample_status.h\n", "line 4: 'sample_status.h' defines no list NO_SUCH_LIST"},
      {"enum E = SAMPLE_STATUS_LIST in missing.h\n", "line 4: cannot find header 'missing.h'"},
      {"call A.B = f(buffer b) -> void\n", "line 4: 'buffer' is not a kind"},
      {"call A.B = f(out str s) -> void\n", "line 4: 'str' is not a kind"},
      {"call A.B = f(out status s) -> void\n", "line 4: 'status' is not a kind that may come out"},
      {"struct S { i32 a; }\ncall A.B = f(out S& s) -> void\n", "line 5: 'S&' is not a kind"},
      {"callback A.B(handle h, out i32 n) -> void\n", "line 4: a callback takes no out-values"},
      {"call A.B = f() -> ovstring\n", "line 4: 'ovstring' is not a kind"},
      {"call A.B = f(in i32 n) -> void\n", "line 4: an argument is written 'kind name' or 'out kind name'"},
      {"enum E = SAMPLE_STATUS_LIST in sample_status.h\nenum E = OTHER_LIST in sample_status.h\n",
       "line 5: enum 'E' declared twice"},
  };
  for (const Case& c : cases) {
    try {
      abigen::parseTable(head + c.body, readHeader);
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const abigen::TableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what() << " for " << c.body;
    }
  }
}

TEST(AbigenTable, NeedsLibraryPrefixAndNamespace) {
  EXPECT_THROW(abigen::parseTable("prefix P\nnamespace N\n"), abigen::TableError);
  EXPECT_THROW(abigen::parseTable("library a.dll\nnamespace N\n"), abigen::TableError);
  EXPECT_THROW(abigen::parseTable("library a.dll\nprefix P\n"), abigen::TableError);
  EXPECT_NO_THROW(abigen::parseTable("# only the head\nlibrary a.dll\nprefix P\nnamespace N.M\n"));
}

}  // namespace
