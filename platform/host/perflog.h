// The host base runtime's performance log: events written around drawing
// solids and their shells (start true, end false).
#pragma once

void PerfLog_WriteGetFacePolygonsEvent(bool start);
void PerfLog_WriteSolidShellEvent(bool start);
