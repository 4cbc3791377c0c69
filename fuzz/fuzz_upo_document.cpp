// The UPO document: the load sequence on a received UPO text, the text shown, and the file's
// bytes. What the program saves it must be able to load again, and a second round must change
// nothing. The serialisation written while parsing must be the tree writer's, for every text the
// tree's parse takes.

#include <string>

#include "app/upo_document/streamed_serialisation.h"
#include "app/upo_document/upo_document.h"
#include "foundation/exception.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/tree_serialisation.h"

namespace {

void CheckStreamedSerialisation(std::string_view text) {
  std::string streamed;
  const bool taken = app::SerialiseWhileParsing(text, streamed);
  const std::optional<std::string> fromTree = testgw::TreeSerialisation(text);
  // What the streamed way refuses goes the tree's way; the tree's parse takes a few texts that
  // only its second reading accepts (the pull parser ends a text at a NUL byte).
  if (!taken) return;
  if (!fromTree) fuzz::BrokenPromise("the streamed serialisation takes only what the tree takes");
  if (streamed != *fromTree) fuzz::BrokenPromise("the streamed serialisation is the tree writer's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckStreamedSerialisation(fuzz::AsText(data, size));
  app::UpoDocument document;
  try {
    app::LoadUpo(document, std::string(fuzz::AsText(data, size)));
  } catch (const base::Exception&) {
    return 0;  // not well-formed: refused
  }
  volatile std::size_t shown = document.XML().size();
  static_cast<void>(shown);
  std::string saved = document.FileBytes();
  // An empty text loads as an empty tree, saved as a bare declaration, which is no document.
  if (size == 0) return 0;

  app::UpoDocument reloaded;
  try {
    app::LoadUpo(reloaded, saved);
  } catch (const base::Exception& error) {
    std::fprintf(stderr, "fuzz: %s\n", error.what());
    fuzz::BrokenPromise("a saved UPO loads again");
  }
  if (reloaded.FileBytes() != saved) fuzz::BrokenPromise("saving a reloaded UPO gives the same bytes");
  return 0;
}
