// C++ for a designed dialog: a function that builds the same dialog with the
// framework's constructors, and a struct for its data record whose size is
// checked against the dialog's at compile time, so a program can use the design
// with or without the resource file.
#pragma once

#include <string>

namespace qv {

class Dialog;

// The source text for dialog `d`, named after `name` (a C++ identifier is made of
// it): `Dialog* makeNAME()` and `struct NAMEData`. Classes the generator cannot
// build are written as a comment saying so, and the function answers none.
std::string generateDialogCode(Dialog& d, const std::string& name);

// Writes `text` to `path` atomically; false with `error` set on failure.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

// `name` made into a C++ identifier (letters, digits and '_', not starting with a digit).
std::string identifierFor(const std::string& name);

} // namespace qv
