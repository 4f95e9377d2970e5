// The host's process services: the program's own executable, the environment,
// running a child program that takes the terminal for a while, and the program's
// standard output. The only place above the terminal code that calls POSIX
// process APIs. No command string is ever built or handed to a shell here: a
// child is started with its own path and no arguments beyond its name.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// The full path of the running executable (/proc/self/exe); "" when it cannot be read.
std::string executablePath();

// The value of environment variable `name`; "" when it is unset.
std::string environmentValue(const char* name);

// Runs `program` (a path, or a name looked up along PATH) with no arguments and
// waits for it to end. While it runs this process ignores the terminal's
// interrupt and quit signals, which belong to the child. Answers the child's exit
// status, 128 + the signal that ended it, or -1 when it could not be started.
int runChildProgram(const std::string& program);

// This process's id.
int processId();

// Writes `text` to standard output at once (unbuffered).
void writeStandardOutput(std::string_view text);

} // namespace qv
