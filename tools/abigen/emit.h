// The two sides of a crossing table: C++ thunks and callback slots, and the
// C# imports, trampolines and layout checks.
#pragma once

#include <string>

#include "tools/abigen/table.h"

namespace abigen {

// tableName is the table's file name, quoted in the generated files' heads.
std::string emitCppHeader(const Table& table, const std::string& tableName);
std::string emitCppSource(const Table& table, const std::string& tableName, const std::string& headerName);
std::string emitCSharp(const Table& table, const std::string& tableName);

}  // namespace abigen
