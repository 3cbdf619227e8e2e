// The repath passes with the context of a real operation: records and target
// folders made by drawing processing and the package layout.
#include "bundler/depends/discovery_open.h"
#include "bundler/operation/operation_fixture.h"
#include "bundler/operation/transmittaloperation.h"
#include "bundler/repath/operationcontext.h"
#include "bundler/repath/repath_testing.h"
#include "host/dbsymtb.h"
#include "host/dbxref.h"
#include "standin/host/db/references/testing_references.h"

namespace {

// Runs the xref pass on a drawing that the operation has already processed, so records, target
// folders and the stored path are real ones.
class OperationRepath : public operation_test::OperationTest {
 protected:
  std::vector<std::string> repathedXrefs(const std::u16string& drawing, bool keepFolders) {
    auto* object = static_cast<bundler::CTransmittalOperation*>(operation.p);
    // The record exists only after addDrawing has run for this drawing.
    CComPtr<ITransmittalFile> record = fileNamed(standin::toUtf8(drawing));
    EXPECT_TRUE(record);
    const bundler::RepathContext context = bundler::repathContextFor(*object, record, keepFolders);
    OvDbDatabase database(false, true);
    EXPECT_EQ(database.readDwgFile(drawing.c_str()), Vorn::eOK);
    // Resolving comes before the pass so that an xref block can offer its database, from which the
    // pass takes the full path.
    EXPECT_EQ(ovdbResolveCurrentXRefs(&database), Vorn::eOK);
    bool changed = false;
    bundler::rewriteXrefPaths(&database, context, object->repathXrefs(), changed);
    // Read back from the database in memory; the drawing on disk is not saved again.
    return repath_test::xrefPathsOf(database);
  }
};

TEST_F(OperationRepath, AnXrefInASubFolderKeepsItWithFolderStructure) {
  makeFolder("p/sub");
  makeFolder("pkg");
  saveDrawing(u"T:\\p\\sub\\b.dwg");
  saveDrawing(u"T:\\p\\a.dwg", [](OvDbDatabase& db) { standin::host::test::addXref(&db, u"B", u"T:\\p\\sub\\b.dwg"); });
  ASSERT_EQ(info->put_DestinationFolder(CComBSTR(u"T:\\pkg")), S_OK);
  ASSERT_EQ(info->put_KeepFolderStructure(1), S_OK);
  // The settings precede addDrawing, which lays out the target folders by them.
  ASSERT_EQ(info->put_RootFolder(CComBSTR(u"T:\\p\\")), S_OK);
  ASSERT_EQ(addDrawing(u"T:\\p\\a.dwg").result, S_OK);
  EXPECT_EQ(repathedXrefs(u"T:\\p\\a.dwg", true), std::vector<std::string>{".\\sub\\b.dwg"});
  EXPECT_EQ(repathedXrefs(u"T:\\p\\a.dwg", false), std::vector<std::string>{"b.dwg"});
}

}  // namespace
