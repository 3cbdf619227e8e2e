// C++ structs for the layout check: Pair matches its table line, Padded does
// not (the table packs its fields without the padding the compiler adds).
#pragma once
#include <cstdint>

struct Pair {
  double a;
  int64_t b;
};

struct Padded {
  int32_t tag;
  double value;
};

inline double pairSum(Pair* pair) { return pair->a + static_cast<double>(pair->b); }
inline double paddedSum(Padded* padded) { return padded->tag + padded->value; }
