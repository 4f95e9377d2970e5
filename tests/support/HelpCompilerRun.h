// The help compiler run as the build runs it, on sources written into a scratch
// folder of the test's own (removed when the test ends): its exit code, what it
// said on stderr and the help file it wrote, if any.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::test {

class HelpCompilerRun : public ::testing::Test {
protected:
  explicit HelpCompilerRun(const std::string& name = "help") {
    const char* base = std::getenv("QV_TEST_TMP");
    folder_ =
        std::string(base != nullptr ? base : "/tmp") + "/" + name + "-" + std::to_string(getpid());
    std::system(("mkdir -p '" + folder_ + "'").c_str());
  }
  ~HelpCompilerRun() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  struct Run {
    int exitCode = -1;
    std::string errors;
    bool wroteOutput = false;
    std::vector<uint8_t> output;
    std::string outputPath; // the help file, written or not
  };

  // Compiles the source file at `sourcePath` into the folder's HELP.HLP.
  Run compileFile(const std::string& sourcePath) {
    Run r;
    r.outputPath = folder_ + "/HELP.HLP";
    const std::string err = folder_ + "/errors";
    std::remove(r.outputPath.c_str());
    const std::string command = std::string(QV_BINARY_DIR) + "/tools/helpc/helpc '" + sourcePath +
                                "' '" + r.outputPath + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(err);
    r.errors.assign(std::istreambuf_iterator<char>(e), {});
    std::ifstream o(r.outputPath, std::ios::binary);
    r.wroteOutput = o.good();
    r.output.assign(std::istreambuf_iterator<char>(o), {});
    return r;
  }
  // Writes `source` to the folder's help.txt (sourcePath()) and compiles it.
  Run compile(const std::string& source) {
    std::ofstream(sourcePath(), std::ios::binary) << source;
    return compileFile(sourcePath());
  }
  std::string sourcePath() const { return folder_ + "/help.txt"; }

  std::string folder_;
};

} // namespace qv::test
