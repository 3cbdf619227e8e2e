// OvDbBlockReference under its other header name.
#pragma once

#include "host/dbblkref.h"
