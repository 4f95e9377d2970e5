// The generator stream's error report.
#include "GeneratorStream.h"

#include <quillview/devices/TextFormat.h>
#include <quillview/devices/host/RunError.h>

namespace qv {

// Opens the output for replacement and turns any stream error into a printed line and the end of
// the program.
GeneratorStream::GeneratorStream(const std::string& name, uint16_t bufferSize)
    : BufferedFileStream(bufferSize) {
  open(name, ReplaceFile);
}

std::string generatorErrorLine(int16_t code, int16_t info) {
  return "Error in stream: Code = " + std::to_string(code) + " Info = " + std::to_string(info) +
         "\n";
}

void GeneratorStream::error(int16_t code, int16_t info) {
  BufferedFileStream::error(code, info);
  // Must precede haltProgram, so that the unfinished file is dropped before the program ends.
  abandon();
  printText(generatorErrorLine(code, info));
  haltProgram(1);
}

} // namespace qv
