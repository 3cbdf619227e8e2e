// The benchmarks' body of about 1,000 faces: a prism over a star.
#pragma once

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <cmath>

// A prism over a star of `teeth` teeth: 2 * teeth side faces and two caps.
inline TopoDS_Shape star_prism(int teeth) {
  BRepBuilderAPI_MakePolygon poly;
  for (int i = 0; i < 2 * teeth; ++i) {
    double a = M_PI * i / teeth, r = i % 2 ? 9 : 10;
    poly.Add(gp_Pnt(r * std::cos(a), r * std::sin(a), 0));
  }
  poly.Close();
  TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True);
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, 2)).Shape();
}
