// Combining two bodies into one without a boolean: the pieces of both are
// gathered under one shape and keep their entities.
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
// Sorts the top-level pieces of a body's shape into free wires and lone
// edges, and the rest (solids, shells, faces, lumps of wires).
void add_pieces(const TopoDS_Shape& shape, std::vector<TopoDS_Shape>& wires, std::vector<TopoDS_Shape>& others) {
  if (shape.IsNull()) return;
  auto put = [&](const TopoDS_Shape& s) {
    (s.ShapeType() == TopAbs_WIRE || s.ShapeType() == TopAbs_EDGE ? wires : others).push_back(s);
  };
  if (shape.ShapeType() != TopAbs_COMPOUND) return put(shape);
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) put(it.Value());
}

// Both bodies' pieces under one compound. With lumps beside them the free
// wires become a lump of wires of their own (a compound below the top).
TopoDS_Compound combined(const TopoDS_Shape& to, const TopoDS_Shape& from) {
  std::vector<TopoDS_Shape> wires, others;
  add_pieces(to, wires, others);
  add_pieces(from, wires, others);
  BRep_Builder b;
  TopoDS_Compound top;
  b.MakeCompound(top);
  for (const TopoDS_Shape& s : others) b.Add(top, s);
  if (others.empty()) {
    for (const TopoDS_Shape& w : wires) b.Add(top, w);
  } else if (!wires.empty()) {
    TopoDS_Compound lump;
    b.MakeCompound(lump);
    for (const TopoDS_Shape& w : wires) b.Add(lump, w);
    b.Add(top, lump);
  }
  return top;
}
}  // namespace

outcome api_combine_body(BODY* from, BODY* to) {
  return api_call("api_combine_body", bb_normal, [&] {
    if (!from || !to) raise_api_error(1);
    if (!is_BODY(from) || !is_BODY(to) || from == to) raise_api_error(3);
    fold_body_transform(from);
    fold_body_transform(to);
    TopoDS_Compound shape = occt_guard([&] { return combined(rep_of(to).shape, rep_of(from).shape); });
    // The sub-shapes are the same ones, so every entity follows its own, and
    // the lumps, shells and wires of both follow their pieces.
    sync_bodies(to, {to, from}, shape, nullptr, true);
    from->lose();
  });
}
