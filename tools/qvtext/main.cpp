// qvtext: shows each argument (UTF-8 text) on a row of its own through the
// framework's cells and flush, with an "X" drawn as a byte cell in column 20
// of every row. The key "y" turns every X into a Y: the flush then reaches
// column 20 by a cursor move counted from the row's start, so on a terminal
// that counts the text's columns differently a Y lands beside its X instead
// of on it. Any other key ends it.
#include <cstdio>
#include <string_view>

#include <quillview/devices/DrawBuffer.h>
#include <quillview/devices/host/TerminalHost.h>

using namespace qv;

int main(int argc, char** argv) {
  TerminalHost terminal;
  if (!terminal.isTerminal()) {
    std::fprintf(stderr, "qvtext: not a terminal\n");
    return 1;
  }
  terminal.enterDisplay();
  terminal.setCursorShape(0x2000);
  const std::span<Cell> cells = terminal.cells();
  const size_t w = terminal.videoState().columns;
  constexpr size_t MarkColumn = 20;
  for (int i = 1; i < argc && static_cast<size_t>(i) * w <= cells.size(); ++i) {
    const std::span<Cell> row = cells.subspan(static_cast<size_t>(i - 1) * w, w);
    if (row.size() > MarkColumn) {
      putString(row.first(MarkColumn), argv[i], 0x07);
      putRepeated(row.subspan(MarkColumn), 'X', 0x07, 1);
    }
  }
  terminal.flush();
  for (;;) {
    const uint16_t key = terminal.waitKey();
    if ((key & 0xFF) != 'y') {
      break;
    }
    for (size_t at = MarkColumn; at < cells.size(); at += w) {
      if (cellCharacter(cells[at]) == 'X') {
        cells[at] = makeCell('Y', 0x07);
      }
    }
    terminal.flush();
  }
  terminal.leaveDisplay();
  return 0;
}
