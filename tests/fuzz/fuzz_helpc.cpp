// The help compiler on arbitrary help sources: the parse, the checks and,
// when the source passes, the help file it writes, read back by the demo's
// reader. A source that passes must give a file whose every topic reads back
// under each of its contexts with its paragraphs and cross references, and
// whose lines and references lay out at any width; anything else is a fault,
// as is anything the sanitizers see.
#include "HelpCompiler.h"
#include "HelpFile.h"
#include <quillview/objects/MemoryStream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

using namespace qv;

namespace {

void layOut(HelpTopic& topic) {
  for (int width : {1, 20, 78}) {
    topic.setWidth(width);
    const int lines = std::min(topic.numLines(), 400);
    for (int n = 1; n <= lines; ++n) {
      (void)topic.line(n);
    }
    for (int i = 1; i <= topic.crossRefCount(); ++i) {
      Point at;
      uint8_t length = 0;
      uint16_t target = 0;
      if (!topic.crossRefLocation(i, at, length, target)) {
        std::abort();
      }
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    registerHelpFile();
    return true;
  }();
  (void)registered;
  helpc::HelpCompiler compiler;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  if (!compiler.compile(source, "fuzz.txt")) {
    if (compiler.errors().empty() || !compiler.helpFile().empty()) {
      std::abort(); // refused without a reason, or bytes for a refused source
    }
    return 0;
  }
  const std::vector<uint8_t> bytes = compiler.helpFile();
  auto* file = new HelpFile(new MemoryStream(std::span<const uint8_t>(bytes)));
  file->modified = false;
  if (file->stream->status != StreamOk) {
    std::abort();
  }
  for (const helpc::CompiledTopic& compiled : compiler.topics()) {
    for (uint16_t context : compiled.contexts) {
      HelpTopic* topic = file->topic(context);
      if (file->stream->status != StreamOk ||
          topic->paragraphs.size() != compiled.paragraphs.size() ||
          topic->crossRefs.size() != compiled.refs.size()) {
        std::abort(); // the reader does not take what the compiler wrote
      }
      layOut(*topic);
      topic->destroy();
    }
  }
  file->destroy();
  return 0;
}
