// A program outside the source tree, built against the installed library.
#include <quillview/devices/Geometry.h>
#include <quillview/devices/host/CodePage437.h>

#include <cstdio>

int main() {
  qv::Rect r(0, 0, 10, 5);
  r.intersect(qv::Rect(5, 2, 20, 20));
  std::printf("%d %d %s\n", r.width(), r.height(), qv::cp437ToUtf8("\xC4").c_str());
  return r == qv::Rect(5, 2, 10, 5) ? 0 : 1;
}
