// The one registration routine of the form classes.
#pragma once

namespace qv {

// Registers RecordCollection (10050), RequiredInputLine (10060), NumberInputLine
// (10061) and DataForm (10070); later calls do nothing.
void registerFormTypes();

} // namespace qv
