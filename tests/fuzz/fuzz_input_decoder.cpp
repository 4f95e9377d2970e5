// Terminal input from arbitrary bytes: the decoder must decode or drop anything,
// whatever the chunking and timing, with every event well formed. The first byte
// of the input chooses chunk sizes and time steps, so one input also tests a
// sequence split between reads and a lone Esc timing out mid-sequence.
#include <quillview/devices/host/InputDecoder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <quillview/devices/host/ScreenLimits.h>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const uint8_t shape = data[0];
  const size_t chunk = 1 + (shape & 0x0F);
  const uint64_t step = (shape >> 4) * 4; // 0 .. 60 ms between chunks
  InputDecoder decoder;
  std::vector<InputEvent> out;
  uint64_t now = 0;
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = std::min(chunk, size - at);
    decoder.feed(std::span(data + at, n), now, out);
    now += step;
    decoder.expire(now, out);
    for (const InputEvent& e : out) {
      if (e.kind == InputEvent::Kind::Mouse) {
        if (e.x < 0 || e.y < 0 || static_cast<size_t>(e.x) >= MaxScreenWidth ||
            static_cast<size_t>(e.y) >= MaxScreenHeight || e.conditions == 0 ||
            (e.buttons & ~0x07) != 0) {
          std::abort();
        }
      } else if (e.keyCode == 0 && e.kind == InputEvent::Kind::Key) {
        std::abort(); // a key is never the empty code
      }
    }
    out.clear();
  }
  decoder.expire(now + 1000, out);
  if (decoder.escPending()) {
    std::abort();
  }
  return 0;
}
