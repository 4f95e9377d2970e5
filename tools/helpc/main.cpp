// helpc SOURCE OUTPUT: compiles a help source into a help file. On any error in
// the source it prints each one as "file:line: message", writes nothing and ends
// with exit code 1. The output is written beside its name and takes the name only
// when whole, so a failed write leaves what was there (never removes a device).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HelpCompiler.h"
#include <quillview/devices/host/HostFiles.h>
#include <quillview/objects/FileStream.h>

namespace {

// The stream's error info is the errno of a failed open, read or write.
bool readWhole(const std::string& path, std::string& text, int& err) {
  qv::FileStream file(path, qv::OpenForReading);
  const int32_t size = file.size();
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    file.read(text.data(), text.size());
  }
  err = file.ok() ? 0 : (file.errorInfo != 0 ? file.errorInfo : EIO);
  return file.ok();
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, int& err) {
  qv::FileStream file(path, qv::ReplaceFile);
  file.write(bytes.data(), bytes.size());
  file.close();
  err = file.ok() ? 0 : (file.errorInfo != 0 ? file.errorInfo : EIO);
  return file.ok();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpc SOURCE OUTPUT\n");
    return 1;
  }
  const std::string source = argv[1];
  const std::string output = argv[2];
  std::string text;
  int err = 0;
  if (!readWhole(source, text, err)) {
    // Only a regular file opens for reading; anything else is refused with EINVAL.
    std::fprintf(stderr, "helpc: cannot read %s: %s\n", source.c_str(),
                 err == EINVAL ? "not a regular file" : std::strerror(err));
    return 1;
  }
  qv::helpc::HelpCompiler compiler;
  if (!compiler.compile(text, source)) {
    for (const std::string& e : compiler.errors()) {
      std::fprintf(stderr, "%s\n", e.c_str());
    }
    return 1;
  }
  if (!writeWhole(output, compiler.helpFile(), err)) {
    std::fprintf(stderr, "helpc: cannot write %s: %s\n", output.c_str(), std::strerror(err));
    return 1;
  }
  return 0;
}
