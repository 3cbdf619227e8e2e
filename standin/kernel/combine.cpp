// Combining two bodies into one without a boolean: the pieces of both are
// gathered under one shape and keep their entities.
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include "body_rep.h"
#include "kernel/api.h"
#include "occt_util.h"

void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
// Adds a body's pieces: the children of a compound, else the shape itself.
void add_pieces(BRep_Builder& b, TopoDS_Compound& into, const TopoDS_Shape& shape) {
  if (shape.IsNull()) return;
  if (shape.ShapeType() != TopAbs_COMPOUND) {
    b.Add(into, shape);
    return;
  }
  for (TopoDS_Iterator it(shape); it.More(); it.Next()) b.Add(into, it.Value());
}
}  // namespace

outcome api_combine_body(BODY* from, BODY* to) {
  return api_call("api_combine_body", bb_normal, [&] {
    if (!from || !to) raise_api_error(1);
    if (!is_BODY(from) || !is_BODY(to) || from == to) raise_api_error(3);
    fold_body_transform(from);
    fold_body_transform(to);
    TopoDS_Compound combined = occt_guard([&] {
      BRep_Builder b;
      TopoDS_Compound c;
      b.MakeCompound(c);
      add_pieces(b, c, rep_of(to).shape);
      add_pieces(b, c, rep_of(from).shape);
      return c;
    });
    // The sub-shapes are the same ones, so every entity follows its own.
    sync_bodies(to, {to, from}, combined, nullptr);
    from->lose();
  });
}
