// The dependency class API over the real operation: add-file handlers added
// through any operation see each record and add files in collect mode.
#include <gtest/gtest.h>

#include "bundler/dwgdepends.h"
#include "bundler/operation/inprocessoperation.h"
#include "bundler/operation/operation_fixture.h"

using namespace operation_test;
using namespace OvDwgDepends;

namespace {

using ClassApiHandlers = OperationTest;

TEST_F(ClassApiHandlers, HandlerFilesBecomeRecordsUntilNoneIsAdded) {
  auto handler = newHandler();
  handler->scripts["T:\\root.txt"] = {{"T:\\extra.txt", 14}, {"T:\\more.dwg", 0}};
  handler->scripts["T:\\extra.txt"] = {{"T:\\third.txt", 14}};
  operation->AddAddFileHandler(handler);
  put("root.txt");
  put("extra.txt");

  DwgDepends set(u"T:\\root.txt", 0u, u"", u"", true, false);
  // BeginAddFiles is not sent in collect mode; every record is shown once.
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"file:T:\\root.txt", "file:T:\\extra.txt", "file:T:\\more.dwg",
                                                      "file:T:\\third.txt"}));
  // One status for each file the handler added; root.txt came in through the constructor and has
  // none.
  EXPECT_EQ(handler->statuses, (std::vector<LONG>{kFileAdded, kFileAdded, kFileAdded}));
  std::vector<File*> all;
  set.getDependencies(all, false);
  std::vector<std::pair<std::string, int>> records;
  for (File* file : all) records.emplace_back(standin::toUtf8(file->filename()), static_cast<int>(file->fileType()));
  // The listing goes down into a record before moving to its neighbour, so third.txt stands before
  // more.dwg here although it was shown after it.
  EXPECT_EQ(records, (std::vector<std::pair<std::string, int>>{{"T:\\root.txt", 0},
                                                               {"T:\\extra.txt", 14},
                                                               {"T:\\third.txt", 14},
                                                               {"T:\\more.dwg", 0}}));
  // Nothing entered the operation's graph.
  EXPECT_TRUE(files().empty());
}

// The handler is registered through one operation and the file is presented by another, so this
// passes only while the handler list is shared between operations.
TEST_F(ClassApiHandlers, ACollectModeOperationShowsThePresentedFileToTheHandlers) {
  auto handler = newHandler();
  operation->AddAddFileHandler(handler);
  std::unique_ptr<bundler::InProcessOperation> collecting = bundler::createInProcessOperation();
  ASSERT_NE(collecting, nullptr);
  std::vector<bundler::CollectedFile> added;
  EXPECT_TRUE(collecting->collectExtraFiles({u"T:\\a.txt", 14, false, nullptr}, added));
  EXPECT_EQ(handler->calls, (std::vector<std::string>{"file:T:\\a.txt"}));
}

}  // namespace
