// The collectors of drawing processing: each records, under one drawing's
// record, the files of one kind the drawing refers to (when its setting is
// on), and answers false when a host call it needs fails.
#pragma once

#include <functional>
#include <string>

#include "bundler/operation/transmittaloperation.h"

class OvDbBlockTableRecord;
class OvDbDatabase;

namespace bundler {

// File kinds of the underlay collectors.
constexpr int kDgnUnderlayKind = 20;
constexpr int kDwfUnderlayKind = 21;
constexpr int kPdfUnderlayKind = 27;

struct DrawingCollectors {
  DrawingCollectors(CTransmittalOperation& operation, ITransmittalFile* drawing)
      : operation(operation), drawing(drawing) {}

  // addFileCore of the name under the drawing; the record is released.
  void record(const std::u16string& name, int kind, bool unloaded = false);

  bool textStyleFonts(OvDbDatabase* database, bool withShapeFiles);
  bool rasterImages(OvDbDatabase* database);
  bool materialTextures(OvDbDatabase* database);
  bool webFiles(OvDbDatabase* database);
  bool dataLinks(OvDbDatabase* database);
  bool underlays(OvDbDatabase* database, int kind);
  bool dgnUnderlays(OvDbDatabase* database) { return underlays(database, kDgnUnderlayKind); }
  bool dwfUnderlays(OvDbDatabase* database) { return underlays(database, kDwfUnderlayKind); }
  bool pdfUnderlays(OvDbDatabase* database) { return underlays(database, kPdfUnderlayKind); }
  bool plotFiles(OvDbDatabase* database);
  // The files a DGN file refers to, walked on.
  void dgnReferences(const std::u16string& fileName, bool unloaded);

  CTransmittalOperation& operation;
  ITransmittalFile* drawing;
};

// What the collectors read of the settings object.
CollectSettings readCollectSettings(ITransmittalInfo* info);
// The message of a collector that failed inside an xref (error icon).
void showCollectorFailure(unsigned messageId);
// Whether any block table record of the database is a resolved xref.
bool holdsResolvedXref(OvDbDatabase* database);
// Every block table record of the database, opened for read; false when
// the block table cannot be opened.
bool forEachBlock(OvDbDatabase* database, const std::function<void(const OvDbBlockTableRecord*)>& visit);

}  // namespace bundler
