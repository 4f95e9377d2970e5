// Help files from arbitrary bytes: the header, the index, and every topic the
// index points at, laid out in lines at several widths with every cross
// reference located. Any input must give topics (the invalid one at worst) or
// a stream in error; the sanitizers catch the rest.
#include "HelpFile.h"
#include <quillview/objects/MemoryStream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

using namespace qv;

namespace {

void exercise(HelpTopic& topic) {
  for (int width : {1, 7, 46, 300}) {
    topic.setWidth(width);
    const int lines = std::min(topic.numLines(), 400);
    for (int n = 1; n <= lines + 1; ++n) {
      (void)topic.line(n);
    }
    (void)topic.line(1);
    const int refs = std::min(topic.crossRefCount(), 64);
    for (int i = 0; i <= refs + 1; ++i) {
      Point at;
      uint8_t length = 0;
      uint16_t target = 0;
      (void)topic.crossRefLocation(i, at, length, target);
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
  auto* file = new HelpFile(new MemoryStream(std::span<const uint8_t>(data, size)));
  // A damaged file is never written back: keep the bytes as they are.
  file->modified = false;
  const size_t contexts = std::min<size_t>(file->index->positions.size(), 64);
  for (size_t c = 0; c <= contexts; ++c) {
    HelpTopic* topic = file->topic(static_cast<uint16_t>(c));
    exercise(*topic);
    topic->destroy();
  }
  HelpTopic* beyond = file->topic(0xFFFF);
  beyond->destroy();
  file->destroy();
  return 0;
}
