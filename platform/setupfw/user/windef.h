// Geometry and handle types shared by the window and drawing layers.
#pragma once

#include "win/types.h"

// Packs colours and coordinate pairs into integers and unpacks them with macros, and declares
// handles as pointers to distinct structs, so an HFONT passed as an HBRUSH fails to compile.
typedef DWORD COLORREF;
typedef struct HDC__* HDC;
typedef struct HICON__* HICON;
typedef struct HMENU__* HMENU;
typedef struct HMONITOR__* HMONITOR;
// Being void*, this accepts the typed handles below without a cast; converting back needs one.
typedef void* HGDIOBJ;
typedef struct HFONT__* HFONT;
typedef struct HBRUSH__* HBRUSH;
typedef struct HPEN__* HPEN;
typedef struct HBITMAP__* HBITMAP;
typedef struct HRGN__* HRGN;
typedef WORD ATOM;

// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) gives 0x00332211. Arguments are cut to a
// byte, so 256 becomes 0.
#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// The SHORT cast keeps the sign: a low word of 0xFFFF reads as -1, not 65535.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
// The DWORD cast stops a set top bit from sign-extending into a 64-bit LPARAM.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
