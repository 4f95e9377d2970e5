// The fatal-error exit: the end-of-program steps run (they give the terminal
// back), "Runtime error N" goes to standard error and the process exits with N.
#pragma once

namespace qv {

// Run-time error codes the framework raises.
constexpr int HeapOverflowError = 203;
constexpr int AbstractCallError = 211; // also a pure virtual operation reached at run time
constexpr int RegistrationError = 212;
constexpr int CollectionIndexError = 213;
constexpr int CollectionOverflowError = 214;

using ExitStep = void (*)();

// Runs `step` at every end of the program (normal exit and fatal error), before the
// steps added earlier. At most 16 steps; further ones are ignored.
void addExitStep(ExitStep step);
// Runs the end-of-program steps once; later calls do nothing.
void runExitSteps();

// Ends the program with code `code` after printing "Runtime error N".
[[noreturn]] void runError(int code);
// Ends the program with `code` after the end-of-program steps, printing nothing.
[[noreturn]] void haltProgram(int code);

} // namespace qv
