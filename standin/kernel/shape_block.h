// Reading the OCCT geometry block of a saved body. Internal to the kernel
// stand-in (includes OCCT).
#pragma once

#include <TopoDS_Shape.hxx>
#include <string>

// The shape of a geometry block in BRep text or binary form; an empty
// block gives a null shape. A block that does not read, or reads to a shape
// the kernel cannot walk, raises the save stream's geometry error.
TopoDS_Shape read_shape_block(std::string&& block, bool binary);
