// helpc SOURCE OUTPUT: compiles a help source into a help file. On any error in
// the source it prints each one as "file:line: message", writes nothing and ends
// with exit code 1; an output that cannot be written is removed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HelpCompiler.h"
#include "devices/host/HostFiles.h"

namespace {

bool readWhole(const std::string& path, std::string& text, int& err) {
  qv::HostFile file;
  err = file.open(path, qv::OpenMode::ReadOnly);
  if (err != 0) {
    return false;
  }
  char buffer[16384];
  for (;;) {
    size_t got = 0;
    err = file.read(buffer, sizeof buffer, got);
    if (err != 0) {
      return false;
    }
    if (got == 0) {
      return true;
    }
    text.append(buffer, got);
  }
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes, int& err) {
  qv::HostFile file;
  err = file.open(path, qv::OpenMode::Create);
  if (err != 0) {
    return false;
  }
  size_t written = 0;
  err = file.write(bytes.data(), bytes.size(), written);
  if (err == 0 && written != bytes.size()) {
    err = EIO;
  }
  const int closeErr = file.close();
  if (err == 0) {
    err = closeErr;
  }
  return err == 0;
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
    qv::removeFile(output);
    return 1;
  }
  return 0;
}
