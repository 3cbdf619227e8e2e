// orvane_production_loader: kernel messages from the message library.
#include "kernelshim/msgloader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "kernel/heap.h"
#include "kernelshim/ansitext.h"
#include "win/libloader.h"
#include "win/stringapi.h"
#include "win/userui.h"

namespace {
// Turns a kernel module name and message id into text from a resource library. load maps the
// library on first need, mapIdToDllIndex adds the id to the module's base to get the string
// number, and the string is converted to the ANSI code page in a block that unload later frees.
// load_completed unmaps the library again, and the next load maps it anew. The library handle,
// text buffer and last looked-up module are shared by all loaders. Failures go through loadError,
// which shows a message box and ends the process when no library can be mapped.
const WCHAR kDefaultLibrary[] = u"yvkm219enures.dll";
// Counted in WCHARs, as LoadStringW expects. A longer string is cut to 1023 characters and a
// terminator.
constexpr int kBufferSize = 1024;
constexpr size_t kModuleNameMax = 511;
constexpr size_t kMessageMax = 100;  // with its terminator

// A message's string number is base plus id: id 3 of "baseutil/acisio", with base 1779, is string
// 1782. No row may have base 0, since find_base returns 0 for an unknown name.
struct module_base {
  const char* name;
  int base;
};
const module_base kModules[] = {
    {"scheme", 1},
    {"kern_scm", 2},
    {"defm_scm", 4},
    {"blnd_scm", 6},
    {"weld_husk/api", 21},
    {"ufld_husk/midsurf/sdk", 47},
    {"ufld_husk/api", 51},
    {"twk_husk/api", 89},
    {"shl_husk/api", 93},
    {"sbapps/kernutil/mold", 104},
    {"sbapps/kernapi/api", 106},
    {"isdrivers_husk", 113},
    {"import_husk", 121},
    {"healhusk/util", 122},
    {"gl_husk", 125},
    {"part/pmhusk", 128},
    {"geomchks/api", 139},
    {"lop_husk/api", 141},
    {"npch_husk/api", 213},
    {"deform/sdk", 222},
    {"deform/space", 223},
    {"blend/kernbool/ee_att", 232},
    {"blend/kernbool/blending", 293},
    {"sweep/sg_husk/api", 398},
    {"sbool/kernapi/api", 477},
    {"skin/sg_husk/pwl", 480},
    {"skin/sg_husk/guide", 490},
    {"skin/sdk", 498},
    {"skin/dev_loft", 525},
    {"skin/runoff", 539},
    {"skin/sg_husk/skin", 555},
    {"cover/sg_husk/cover", 651},
    {"rem_husk/api", 669},
    {"rbi_husk/api", 688},
    {"offset/sg_husk/cur_off", 703},
    {"lopt_husk/api", 705},
    {"ahl_husk/acishl", 717},
    {"rnd_husk/intrface", 719},
    {"rnd_husk/entities", 768},
    {"faceter/api", 773},
    {"boolean/drawing_boolean", 779},
    {"boolean/boolutil/make_bdry_edges", 780},
    {"boolean/boolutil/convert", 786},
    {"boolean/sg_husk/stitch", 787},
    {"boolean/sg_husk/split", 790},
    {"boolean/sg_husk/boolean", 795},
    {"boolean/kernbool/boolean", 797},
    {"boolean/kernapi/api", 862},
    {"euler/kerndata/euler", 864},
    {"constrct/sdk", 870},
    {"constrct/sg_husk/face", 872},
    {"constrct/kernwire/wire", 879},
    {"constrct/kernwire/ewire", 883},
    {"constrct/geomhusk", 890},
    {"ct_husk/compute", 912},
    {"topt_husk/seplumps", 917},
    {"topt_husk/tools", 918},
    {"intersct/spline/extend", 925},
    {"intersct/sg_husk/make", 938},
    {"intersct/sg_husk/utils", 944},
    {"intersct/sg_husk/split", 945},
    {"intersct/sg_husk/sense", 949},
    {"intersct/sg_husk/sanity", 950},
    {"intersct/sg_husk/query", 951},
    {"intersct/kernint/makesil", 953},
    {"intersct/kernint/intcusf", 955},
    {"intersct/kernint/intcucu", 958},
    {"intersct/kernint/divcon", 960},
    {"intersct/kernint/d3_chk", 968},
    {"intersct/kerndata/raytest", 1007},
    {"intersct/kerndata/ptinface", 1014},
    {"intersct/kerndata/makeint", 1018},
    {"intersct/kernbool/blend1", 1029},
    {"intersct/kernbody/massprop", 1031},
    {"intersct/kernbody/faceprop", 1042},
    {"intersct/geomhusk", 1062},
    {"kernel/spline/arc", 1064},
    {"kernel/spline/util", 1069},
    {"kernel/spline/ts", 1078},
    {"kernel/spline/fix", 1084},
    {"kernel/kernutil/journal", 1092},
    {"kernel/kernanno", 1098},
    {"kernel/spline/agspline/sg_bs3c", 1103},
    {"kernel/spline/agspline/bs3_srf", 1104},
    {"kernel/spline/agspline/bs3_crv", 1118},
    {"kernel/spline/agspline/bs2_crv", 1124},
    {"kernel/spline/agspline/aguser", 1128},
    {"kernel/sg_husk/vrbln", 1141},
    {"kernel/sg_husk/sweep", 1154},
    {"kernel/sg_husk/skin", 1200},
    {"kernel/sg_husk/pcurve", 1211},
    {"kernel/sg_husk/net", 1213},
    {"kernel/sg_husk/history", 1219},
    {"kernel/sg_husk/api", 1237},
    {"kernel/kernwire/wire", 1261},
    {"kernel/kernutil/subtype", 1262},
    {"kernel/kernutil/law", 1265},
    {"kernel/kernutil/fileio", 1285},
    {"kernel/kernint/intsfsf", 1298},
    {"kernel/kerngeom/surface", 1314},
    {"kernel/kerngeom/splsur", 1333},
    {"kernel/kerngeom/pcurve", 1353},
    {"kernel/kerngeom/intcur", 1357},
    {"kernel/kerngeom/d3_vbl", 1389},
    {"kernel/kerngeom/curve", 1390},
    {"kernel/kerndata/top", 1399},
    {"kernel/kerndata/tolmod", 1407},
    {"kernel/kerndata/savres", 1412},
    {"kernel/kerndata/lists", 1440},
    {"kernel/kerndata/geometry", 1441},
    {"kernel/kerndata/data", 1445},
    {"kernel/kerndata/convert", 1471},
    {"kernel/kerndata/bulletin", 1472},
    {"kernel/kerndata/attrib", 1509},
    {"kernel/kernapi/api", 1510},
    {"kernel/geomhusk", 1586},
    {"lawutil", 1624},
    {"baseutil/version", 1718},
    {"baseutil/d3_misc", 1722},
    {"baseutil/vector", 1723},
    {"baseutil/rtchecks", 1726},
    {"baseutil/option", 1731},
    {"baseutil/mthread", 1733},
    {"baseutil/mmgr", 1741},
    {"baseutil/errorsys", 1745},
    {"baseutil/acisio", 1779},
};
// Adding or removing a row breaks the build until this count is changed with it.
static_assert(sizeof(kModules) / sizeof(kModules[0]) == 126);

// Shared by all loaders.
HMODULE g_library = nullptr;
// Each load overwrites this buffer, so the text handed out is a converted copy.
WCHAR g_buffer[kBufferSize];
// The last name looked up, with its base in g_last_base; both count only while g_have_last is
// true. Successive messages of one module thus skip the table search.
char g_last_module[kModuleNameMax + 1] = {};
bool g_have_last = false;
int g_last_base = 0;

size_t wlen(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

WCHAR* heap_copy(const WCHAR* name) {
  size_t n = wlen(name) + 1;
  // The size is in bytes and includes the terminator. Allocated as an array, so heap_free must
  // discard it as one.
  auto* copy = static_cast<WCHAR*>(acis_allocate(n * sizeof(WCHAR), eDefault, eNewArray));
  std::memcpy(copy, name, n * sizeof(WCHAR));
  return copy;
}

void heap_free(WCHAR* name) {
  if (name) acis_discard(name, eDeleteArray);
}

bool is_absolute(const std::u16string& name) {
  if (name.size() >= 2 && name[1] == u':') return true;
  return !name.empty() && (name[0] == u'\\' || name[0] == u'/');
}

// A relative name is taken in the adapter's folder (never the current folder
// or a search path); the library is mapped as data, none of its code runs.
HMODULE load_library(const WCHAR* name) {
  std::u16string path(name);
  if (!is_absolute(path)) {
    while (path.size() >= 2 && path[0] == u'.' && (path[1] == u'\\' || path[1] == u'/')) path.erase(0, 2);
    // The adapter's module is found by its file name, so this string must match the name the
    // library is built under. The handle is not counted as a reference and needs no release.
    HMODULE self = GetModuleHandleW(u"kernelshim.dll");
    WCHAR own[1024] = {};
    DWORD n = self ? GetModuleFileNameW(self, own, 1023) : 0;
    // When the path does not fit, GetModuleFileNameW returns the size it was given, so 1023 means
    // a cut path, which is not used.
    if (n == 0 || n >= 1023) return nullptr;
    std::u16string folder(own, n);
    size_t cut = folder.find_last_of(u"\\/");
    if (cut == std::u16string::npos) return nullptr;
    // The separator at cut is kept: with the adapter in C:\app, the name .\sub\m.dll becomes
    // C:\app\sub\m.dll.
    path = folder.substr(0, cut + 1) + path;
  }
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// The whole name must match, including case; "skin" alone finds nothing although several rows
// begin with it.
int find_base(const char* module) {
  for (const module_base& m : kModules)
    if (std::strcmp(m.name, module) == 0) return m.base;
  return 0;
}

// Fills %s placeholders in order.
std::u16string format(const char16_t* pattern, std::initializer_list<std::u16string> args) {
  // Once the arguments are used up, further %s are copied as they stand, and surplus arguments are
  // ignored. An inserted argument is not searched for placeholders, so a name containing %s stays
  // intact.
  std::u16string out;
  auto arg = args.begin();
  for (const char16_t* p = pattern; *p; ++p) {
    if (p[0] == u'%' && p[1] == u's' && arg != args.end()) {
      out += *arg++;
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}
}  // namespace

orvane_production_loader::orvane_production_loader() : orvane_production_loader(nullptr) {}

orvane_production_loader::orvane_production_loader(const WCHAR* library_name)
    : library_name_(heap_copy(library_name ? library_name : kDefaultLibrary)) {
  init();
}

orvane_production_loader::orvane_production_loader(const orvane_production_loader& other)
    : message_loader(),
      message_count_(other.message_count_),
      message_error_count_(other.message_error_count_),
      library_name_(heap_copy(other.library_name_)) {}

orvane_production_loader& orvane_production_loader::operator=(const orvane_production_loader& other) {
  if (this == &other) return *this;
  // The new name is copied before the old one is freed, so an allocation that raises an error
  // leaves this object unchanged.
  WCHAR* copy = heap_copy(other.library_name_);
  heap_free(library_name_);
  library_name_ = copy;
  message_count_ = other.message_count_;
  message_error_count_ = other.message_error_count_;
  return *this;
}

orvane_production_loader::~orvane_production_loader() {
  heap_free(library_name_);
  library_name_ = nullptr;
  deinit();
}

void orvane_production_loader::load(const char* module, int id, char** text) {
  if (!text) return;
  *text = nullptr;
  if (!module) return;
  if (!g_library) {
    // The loader's own library is tried first, then the default one. If neither can be mapped,
    // loadError(1) does not return, so the code below has a library.
    g_library = load_library(library_name_);
    if (!g_library) g_library = load_library(kDefaultLibrary);
    if (!g_library) loadError(1, nullptr);
  }
  int string_id = mapIdToDllIndex(module, id);
  // A negative string number is not passed on; it counts as length 0, like a string that
  // LoadStringW cannot find.
  int length = string_id >= 0 ? LoadStringW(g_library, static_cast<UINT>(string_id), g_buffer, kBufferSize) : 0;
  if (length > 0) {
    // Called without a buffer, the conversion returns the bytes needed, including the terminator
    // because the length is given as -1.
    int needed = WideCharToMultiByte(CP_ACP, 0, g_buffer, -1, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      size_t size = static_cast<size_t>(needed) + 1024;
      // Taken from malloc rather than the kernel heap; unload releases it with free, and the two
      // must stay paired.
      auto* block = static_cast<char*>(std::malloc(size));
      if (block && WideCharToMultiByte(CP_ACP, 0, g_buffer, -1, block, needed, nullptr, nullptr) > 0) {
        *text = block;
        ++message_count_;
      } else {
        std::free(block);
      }
    }
  }
  // This failure is shown but does not end the process: the caller gets null in *text.
  if (!*text) loadError(2, u"LoadString() failed to retrieve a string");
}

void orvane_production_loader::load_completed(const char*) {
  if (!g_library) return;
  BOOL freed = FreeLibrary(g_library);
  // Cleared whether or not freeing succeeded, so the next load maps the library again. Texts
  // already handed out are separate blocks and remain valid.
  g_library = nullptr;
  if (!freed) loadError(3, nullptr);
}

void orvane_production_loader::unload(const char*, int, char** text) {
  if (text) {
    std::free(*text);
    *text = nullptr;
  }
  --message_count_;
}

int orvane_production_loader::mapIdToDllIndex(const char* module, int id) {
  // Without a module the id is itself the string number.
  if (!module) return id;
  if (g_have_last && std::strcmp(module, g_last_module) == 0) return g_last_base + id;
  int base = find_base(module);
  // A name too long for the cache is looked up each time.
  g_have_last = std::strlen(module) <= kModuleNameMax;
  // The length was checked just above: at most 511 characters, which fit the 512-byte array with
  // the terminator.
  if (g_have_last) std::strcpy(g_last_module, module);
  g_last_base = base;
  // An unknown module is reported, and with base 0 the bare id is returned. While the name stays
  // cached, further calls for it return early and do not report again.
  if (base == 0) loadError(2, format(u"module %s", {ansiToWide(module)}).c_str());
  return base + id;
}

void orvane_production_loader::loadError(int kind, const WCHAR* text) {
  std::u16string name = library_name_ ? library_name_ : kDefaultLibrary;
  std::u16string message;
  switch (kind) {
    case 1:
      message = format(u"Unable to find the %s file.", {name});
      break;
    case 2:
      message = format(u"Unable to load messages from %s file (%s).", {name, text ? std::u16string(text) : u""});
      break;
    case 3:
      message = format(u"Unable to free the %s resource file.", {name});
      break;
    default:
      message = u"Unknown error.";
  }
  // Leaves 99 characters. The text for a failed LoadString with the default library name has 95
  // and fits; a library name longer than 21 characters would push its end past the limit.
  if (message.size() > kMessageMax - 1) message.resize(kMessageMax - 1);
  MessageBoxW(nullptr, message.c_str(), u"YVK Message Initialization Failure", MB_TOPMOST);
  // Without its messages the kernel cannot go on: the process ends, and
  // says it failed.
  if (kind == 1) std::exit(EXIT_FAILURE);
}
