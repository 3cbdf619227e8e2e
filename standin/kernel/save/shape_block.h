// Writing and reading the OCCT geometry block of a saved body. Internal to
// the kernel stand-in (includes OCCT).
#pragma once

#include <TopoDS_Shape.hxx>
#include <string>

// The geometry block of a shape in BRep text or binary form, as OCCT's own
// writers write it. A shape with an edge on a curve the block cannot hold
// raises the save stream's error 7 before anything is written.
std::string write_shape_block(const TopoDS_Shape& shape, bool binary);
// The shape of a geometry block in BRep text or binary form; an empty
// block gives a null shape. A block that does not read, or reads to a shape
// the kernel cannot walk, raises the save stream's geometry error.
TopoDS_Shape read_shape_block(std::string&& block, bool binary);
