// A DGN file over any bytes, read by the host stand-in's
// ovdbGetDgnFileReferences: a read either fails with nothing handed out or
// gives records of the four kinds, each with the name the file stores.
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "host/dbunderlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::wide(fuzz::writeScratch("input.dgn", data, size));
  OvDbDgnRefFileDataArray references;
  const Vorn::ErrorStatus status = ovdbGetDgnFileReferences(path.c_str(), nullptr, references);
  if (status != Vorn::eOK && references.length() != 0) std::abort();
  for (int i = 0; i < references.length(); ++i) {
    OvDbDgnRefFileData* reference = references[i];
    if (reference->type < OvDbDgnRefFileData::kDgnFile || reference->type > OvDbDgnRefFileData::kOtherFile ||
        reference->savedPath.isEmpty())
      std::abort();
    delete reference;
  }
  return 0;
}
