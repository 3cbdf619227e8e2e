// STL export.
#include "solidbridge/stlout.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "host/appservices.h"
#include "host/dbdatabase.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/faceter.h"
#include "kernel/topology.h"
#include "solidbridge/collectors.h"
#include "solidbridge/darray.h"
#include "solidbridge/meshmgr.h"
#include "solidbridge/modlintf_session.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/modlreport.h"
#include "win/crtfile.h"

namespace {

void printMessage(unsigned id) {
  // The text is passed as an argument to %s, not as the format, so a percent sign in a message is
  // printed as it stands. Without a host print function nothing happens.
  if (ModelerPrintFunc print = modlintf::host().print) print(u"%s", modelerMessageText(id).c_str());
}

bool writeAll(FILE* file, const void* data, size_t size) { return fwrite(data, 1, size, file) == size; }

// Binary STL stores 4-byte floats, so the double is narrowed first.
bool writeFloat(FILE* file, double value) {
  const float f = static_cast<float>(value);
  return writeAll(file, &f, sizeof f);
}

constexpr const char* kSolidName = "Tessaro";

// Whether every face with a surface came out of the faceter with triangles:
// a face left without them would leave a hole in the written mesh, so the
// body counts as not faceted.
bool everyFaceMeshed(BODY* body) {
  Darray faces;
  getAllFaces(body, faces, 0);
  for (int f = 0; f < faces.count(); ++f) {
    auto* face = static_cast<FACE*>(faces[f]);
    // writeStlFacets passes over faces without a surface too, so they do not count as missing
    // here.
    if (!face || !face->geometry()) continue;
    INDEXED_MESH* mesh = nullptr;
    if (!faceMesh(face, mesh) || !mesh || !mesh->get_polygon(0)) return false;
  }
  return true;
}
}  // namespace

void formatStlHeader(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The limit of 80 includes the terminating null: at most 79 characters of text remain and longer
  // text is cut.
  vsnprintf(buffer, 80, format, args);
  va_end(args);
}

bool writeStlFacet(FILE* file, int text, const double* normal, const double* first, const double* second,
                   const double* third) {
  if (text) {
    bool ok = fprintf(file, "   facet normal %.7e %.7e %.7e\n", normal[0], normal[1], normal[2]) >= 0 &&
              fprintf(file, "      outer loop\n") >= 0;
    for (const double* v : {first, second, third})
      ok = ok && fprintf(file, "         vertex %.7e %.7e %.7e\n", v[0], v[1], v[2]) >= 0;
    return ok && fprintf(file, "      endloop\n") >= 0 && fprintf(file, "   endfacet\n") >= 0;
  }
  bool ok = true;
  // Twelve floats, the normal first, make 48 bytes; with the 2-byte attribute each binary facet
  // takes 50. After the first failed write the && chain writes nothing more.
  for (const double* v : {normal, first, second, third})
    for (int i = 0; i < 3; ++i) ok = ok && writeFloat(file, v[i]);
  const uint16_t attribute = 0;
  return ok && writeAll(file, &attribute, sizeof attribute);
}

Vorn::ErrorStatus writeStlFacets(FILE* file, int text, BODY* body) {
  Darray faces;
  getAllFaces(body, faces, 0);
  uint32_t count = 0;
  Vorn::ErrorStatus status = Vorn::eOK;
  const double resabs = get_resabs();
  for (int f = 0; f < faces.count() && status == Vorn::eOK; ++f) {
    auto* face = static_cast<FACE*>(faces[f]);
    if (!face || !face->geometry()) continue;
    INDEXED_MESH* mesh = nullptr;
    if (!faceMesh(face, mesh) || !mesh || !mesh->get_polygon(0)) continue;
    for (int p = 0; indexed_polygon* poly = mesh->get_polygon(p); ++p) {
      if (poly->num_vertex() != 3) continue;
      double v[3][3];
      bool below = false, damaged = false;
      for (int k = 0; k < 3; ++k) {
        polygon_vertex* node = poly->get_vertex(k);
        if (!node) {
          damaged = true;
          break;
        }
        const position& pos = node->get_position();
        for (int i = 0; i < 3; ++i) {
          double c = pos.coordinate(i);
          // Noise just under zero is snapped to 0, while anything at or beyond the tolerance
          // counts as below zero. If resabs is 1e-6, -5e-7 becomes 0 but -2e-6 ends the export.
          if (c > -resabs && c < 0) c = 0;
          if (c < 0) below = true;
          v[k][i] = c;
        }
      }
      if (damaged) continue;
      if (below) {
        status = Vorn::eGeneralModelingFailure;
        break;
      }
      // The normal is the cross product of two successive edges, taken from the snapped
      // coordinates so that it agrees with the vertices written. Corners (0,0,0), (1,0,0), (0,1,0)
      // give a = (1,0,0), b = (-1,1,0) and the normal (0,0,1).
      const vector a(v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]);
      const vector b(v[2][0] - v[1][0], v[2][1] - v[1][1], v[2][2] - v[1][2]);
      const unit_vector n(a * b);
      const double normal[3] = {n.x(), n.y(), n.z()};
      if (!writeStlFacet(file, text, normal, v[0], v[1], v[2])) {
        status = Vorn::eFileAccessErr;
        break;
      }
      ++count;
    }
  }
  // The number of facets is known only now, so it replaces the zero that oxrStlout wrote after the
  // 80-byte header. Only facets really written are counted. An earlier error stays the result even
  // if this write fails as well.
  if (!text && (fseek(file, 80, SEEK_SET) != 0 || !writeAll(file, &count, sizeof count)) && status == Vorn::eOK)
    status = Vorn::eFileAccessErr;
  return status;
}

Vorn::ErrorStatus facetBodyForStl(StlFacetSettings& settings, BODY* body, OvDbDatabase* database) {
  if (!database) return Vorn::eNoDatabase;
  const double target = hostFacetRatio() != 0 ? 4.0 : 0.0;
  OvMeshMgr manager;
  bool noBox = false;
  outcome faceted;
  kernel_frame(bb_none, [&] {
    api_set_mesh_manager(&manager);
    auto* refinement = new REFINEMENT;
    refinement->set_flatness(0.0);
    refinement->set_aspect_ratio(static_cast<float>(settings.aspectRatio));
    refinement->set_mode(1);
    // The host's ratio wins over the caller's and is handed back in settings. With the default 0.0
    // and a non-zero host ratio, both the refinement and settings end up at 4.
    if (std::fabs(settings.aspectRatio - target) >= 1e-6) {
      refinement->set_aspect_ratio(static_cast<float>(target));
      settings.aspectRatio = target;
    }
    box extent = body ? body->bound() : box();
    // An empty bound() gets a second try with get_body_box; a null body stays empty and ends in
    // the noBox branch.
    if (extent.empty() && body) extent = get_body_box(body);
    if (extent.empty()) {
      noBox = true;
      refinement->add_ref();
      refinement->remove_ref();  // frees the unused refinement
      return;
    }
    const vector d = extent.high() - extent.low();
    // The allowed deviation grows with the body's diagonal and shrinks as facetres rises. A
    // diagonal of 50 with factor 0.0005 and facetres 0.5 gives 50 * 0.0005 / 0.5 = 0.05, rounded
    // to float precision.
    refinement->set_surface_deviation(
        static_cast<double>(static_cast<float>(d.len() * settings.deviationFactor / database->facetres())));
    faceted = facetBodyWithRefinement(body, refinement);
  });
  // This comes before the results are looked at, so it also runs when faceting failed.
  clearFacetSettings(body);
  if (noBox || !faceted.ok()) return Vorn::eGeneralModelingFailure;
  return everyFaceMeshed(body) ? Vorn::eOK : Vorn::eGeneralModelingFailure;
}

Vorn::ErrorStatus oxrStlout(const WCHAR* path, int text, BODY* body, OvDbDatabase* database) {
  FILE* file = nullptr;
  if (!path || _wfopen_s(&file, path, text ? u"w" : u"wb") != 0 || !file) {
    printMessage(modlmsg::kStlOpenFailed);
    return Vorn::eFileAccessErr;
  }
  // The file is already open and emptied at this point, so a null body leaves an empty file and
  // counts as success.
  if (!body) {
    fclose(file);
    return Vorn::eOK;
  }
  StlFacetSettings settings;
  if (facetBodyForStl(settings, body, database) != Vorn::eOK) {
    printMessage(modlmsg::kStlFacetFailed);
    fclose(file);
    return Vorn::eGeneralModelingFailure;
  }
  bool written = true;
  if (!text) {
    // The array is zeroed first because all 80 bytes are written, not just the text. The zero
    // count after it reserves bytes 80 to 83, so the facets start at byte 84.
    char header[80] = {};
    formatStlHeader(header, "%s solid", kSolidName);
    const uint32_t zero = 0;
    written = writeAll(file, header, sizeof header) && writeAll(file, &zero, sizeof zero);
  } else {
    written = fprintf(file, "solid %s\n", kSolidName) >= 0;
  }
  Vorn::ErrorStatus status = written ? writeStlFacets(file, text, body) : Vorn::eFileAccessErr;
  if (text && status == Vorn::eOK && fprintf(file, "endsolid %s\n", kSolidName) < 0) status = Vorn::eFileAccessErr;
  // Buffered data may reach the disk only on closing, so a full disk can first show here. The file
  // is closed whatever the status, and an earlier error is kept.
  if (fclose(file) != 0 && status == Vorn::eOK) status = Vorn::eFileAccessErr;
  if (status == Vorn::eOK) return Vorn::eOK;
  printMessage(modlmsg::kStlWriteFailed);
  // Windows does not delete a file that this stream still holds open, so the removal has to follow
  // fclose.
  _wremove(path);
  // A vertex below zero comes back from writeStlFacets as eGeneralModelingFailure and is turned
  // into eInvalidInput, which lets the caller tell it from a body that could not be faceted.
  return status == Vorn::eFileAccessErr ? Vorn::eFileAccessErr : Vorn::eInvalidInput;
}
