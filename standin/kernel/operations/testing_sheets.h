// Test interface of the kernel stand-in's sheet extension and sheet
// fillets: the settings of the last build of each. Deliverables never
// include this header.
#pragma once

namespace standin::kernel::test {

// What the last QVR_LEGACY::EXTEND_SHEET_ADVANCED::extend_edges was given.
struct sheet_extension_settings {
  int side_type = -1;
  int mode = -1;
  double distance = 0;
  int edges = 0;
};
sheet_extension_settings last_sheet_extension();

// What the last QVR_ENT_ENT_BLEND::set_data was given.
struct ent_ent_blend_settings {
  int count1 = 0, count2 = 0;
  double radius = 0;
  int side1 = -1, side2 = -1;
};
ent_ent_blend_settings last_ent_ent_blend();
// The next QVR_ENT_ENT_BLEND::compute succeeds without a result: the body
// is left as it was and body() answers null.
void next_ent_ent_blend_without_result();

}  // namespace standin::kernel::test
