// The resource generators' output stream: a buffered file stream whose first
// error ends the program with one line on standard output and exit code 1.
// It never lets a program carry on (and report success) after a failed create,
// write, flush, sync or close. The output is a new file that replaces the old one
// only when it is wholly written: after a failure the old file stays as it was.
#pragma once

#include <quillview/objects/FileStream.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class GeneratorStream : public BufferedFileStream {
public:
  // Writes a new `name` with a buffer of `bufferSize` bytes. The file is opened in
  // the body, so that a failed create reaches this class's `error`.
  GeneratorStream(const std::string& name, uint16_t bufferSize);

  // Drops the new file, prints "Error in stream: Code = <code> Info = <info>" and
  // ends the program with exit code 1 (the end-of-program steps still run).
  void error(int16_t code, int16_t info) override;
};

// The report line `GeneratorStream::error` prints, line end included.
std::string generatorErrorLine(int16_t code, int16_t info);

} // namespace qv
