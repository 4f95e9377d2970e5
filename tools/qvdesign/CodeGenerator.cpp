// Writing a designed dialog as C++.
#include "CodeGenerator.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "DialogDesign.h"
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/SafeFileWriter.h>
#include <quillview/dialogs/Button.h>
#include <quillview/dialogs/CheckBoxes.h>
#include <quillview/dialogs/ChoiceGroup.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/History.h>
#include <quillview/dialogs/InputLine.h>
#include <quillview/dialogs/Label.h>
#include <quillview/dialogs/ListBox.h>
#include <quillview/dialogs/RadioButtons.h>
#include <quillview/dialogs/StaticText.h>
#include <quillview/editor/Memo.h>
#include <quillview/views/Frame.h>
#include <quillview/views/ScrollBar.h>

namespace qv {

namespace {

// A C++ string literal for `s`: printable ASCII as it is, every other byte escaped.
std::string literal(std::string_view s) {
  // Tracks whether the last thing written was a \x escape. Such an escape takes in as many hex
  // digits as follow it, so a plain character that is itself a hex digit must not come directly
  // after one.
  std::string out = "\"";
  bool lastHex = false;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    const bool hexDigit = std::isxdigit(c) != 0;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && !(lastHex && hexDigit)) {
      out += static_cast<char>(c);
    } else if (lastHex && hexDigit && c >= 0x20 && c < 0x7F) {
      // Closes the literal and opens a new one, which the compiler joins again. The byte 0x01
      // followed by the letter A becomes "\x01" "A", where "\x01A" would be read as the single
      // value 0x1A.
      out += "\" \"";
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
      // Set here and kept by the continue, which skips the reset at the foot of the loop.
      lastHex = true;
      continue;
    }
    lastHex = false;
  }
  return out + "\"";
}

std::string rect(const Rect& r) {
  return "qv::Rect(" + std::to_string(r.a.x) + ", " + std::to_string(r.a.y) + ", " +
         std::to_string(r.b.x) + ", " + std::to_string(r.b.y) + ")";
}

std::string hex(unsigned v) {
  // The 12 bytes hold "0x", up to eight digits of a 32-bit value and the terminator. Smaller
  // values are padded to four digits, so 5 is written as 0x0005.
  char b[12];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

// Writes the items as nested makeStringItem calls and then closes as many parentheses as there
// were items. Items A and B give qv::makeStringItem("A", qv::makeStringItem("B", nullptr)); a
// group without items gives plain nullptr.
std::string items(const ChoiceGroup& g) {
  std::string s;
  for (int i = 0; i < g.itemCount(); ++i) {
    s += "qv::makeStringItem(" + literal(g.itemText(i)) + ", ";
  }
  s += "nullptr";
  s.append(static_cast<size_t>(g.itemCount()), ')');
  return s;
}

// The controls backmost first, each with the variable that holds it in the
// generated function.
struct GeneratedControls {
  // The index in this vector decides both the variable's number and which other controls a
  // constructor may already mention. The views stay the property of their dialog.
  std::vector<View*> views;
  std::map<const View*, std::string> names;

  // `v`'s variable where control `before` is made; "nullptr" for none and for a
  // control made later, which is tied once it is made.
  std::string ref(const View* v, size_t before) const {
    const auto it = names.find(v);
    if (v == nullptr || it == names.end()) {
      return "nullptr";
    }
    // A variable can be used only below its declaration, so the name is given out just when the
    // view stands at an index lower than `before`.
    for (size_t i = 0; i < before; ++i) {
      if (views[i] == v) {
        return it->second;
      }
    }
    return "nullptr";
  }
};

// The expression that makes control `i`; empty for a class with no generator.
std::string constructorCall(const GeneratedControls& controls, size_t i) {
  // The casts are tried in turn and the first match wins. Links go through `ref`, so a constructor
  // never mentions a variable declared further down in the generated function.
  View* v = controls.views[i];
  const std::string r = rect(v->bounds());
  auto ref = [&](const View* linked) { return controls.ref(linked, i); };
  if (auto* b = dynamic_cast<Button*>(v)) {
    return "new qv::Button(" + r + ", " + literal(b->title) + ", " + std::to_string(b->command) +
           ", " + std::to_string(b->flags) + ")";
  }
  if (auto* l = dynamic_cast<Label*>(v)) {
    return "new qv::Label(" + r + ", " + literal(l->text) + ", " + ref(l->link) + ")";
  }
  // The cast succeeds for derived classes too. The test on the class name keeps such a control
  // from being written as a plain StaticText, which would lose what its own class adds; the input
  // line, list box and scroll bar below are tested the same way.
  if (auto* t = dynamic_cast<StaticText*>(v); t != nullptr && controlClass(*v) == "StaticText") {
    return "new qv::StaticText(" + r + ", " + literal(t->text) + ")";
  }
  if (auto* in = dynamic_cast<InputLine*>(v); in != nullptr && controlClass(*v) == "InputLine") {
    return "new qv::InputLine(" + r + ", " + std::to_string(in->maxLength) + ")";
  }
  if (auto* h = dynamic_cast<HistoryButton*>(v)) {
    return "new qv::HistoryButton(" + r + ", " + ref(h->link) + ", " +
           std::to_string(h->historyId) + ")";
  }
  if (auto* cb = dynamic_cast<CheckBoxes*>(v)) {
    return "new qv::CheckBoxes(" + r + ", " + items(*cb) + ")";
  }
  if (auto* rb = dynamic_cast<RadioButtons*>(v)) {
    return "new qv::RadioButtons(" + r + ", " + items(*rb) + ")";
  }
  if (auto* lb = dynamic_cast<ListBox*>(v); lb != nullptr && controlClass(*v) == "ListBox") {
    return "new qv::ListBox(" + r + ", " + std::to_string(lb->columnCount) + ", " + ref(lb->vBar) +
           ")";
  }
  if (auto* sb = dynamic_cast<ScrollBar*>(v); sb != nullptr && controlClass(*v) == "ScrollBar") {
    return "new qv::ScrollBar(" + r + ")";
  }
  if (auto* m = dynamic_cast<Memo*>(v)) {
    // The last argument is the memo's data length less 2, held at 0 or above: a data length of
    // 1002 gives 1000.
    return "new qv::Memo(" + r + ", " + ref(m->horizontalScrollBar) + ", " +
           ref(m->verticalScrollBar) + ", nullptr, " +
           std::to_string(std::max(0, static_cast<int>(m->dataLength()) - 2)) + ")";
  }
  // The empty string is the signal to generateDialogCode to write a remark in place of the control
  // and to disable the generated body.
  return "";
}

// Ties label `i` to the control it names when that one is made after it.
void appendLaterLink(std::string& fixups, const GeneratedControls& controls, size_t i) {
  // Nothing is written for a view that is no label, a label without a link, a link the constructor
  // call could already name, or a link to a view outside the controls. The last test also keeps
  // the lookup with at() below from throwing.
  const auto* l = dynamic_cast<const Label*>(controls.views[i]);
  if (l == nullptr || l->link == nullptr || controls.ref(l->link, i) != "nullptr" ||
      controls.names.count(l->link) == 0) {
    return;
  }
  fixups += "  ";
  fixups += controls.names.at(l);
  fixups += "->link = ";
  fixups += controls.names.at(l->link);
  fixups += ";\n";
}

// Makes control `v` as variable `n`, sets what its constructor does not, and inserts it.
void appendControl(std::string& body, const View& v, const std::string& n,
                   const std::string& make) {
  // The assignments come after the constructor, so the values of the design replace whatever
  // defaults it set, and before addSubview, so the control is inserted with its final settings.
  body += "  auto* " + n + " = " + make + ";\n";
  body += "  " + n + "->options = " + hex(v.options) + ";\n";
  body += "  " + n + "->helpNumber = " + std::to_string(v.helpNumber) + ";\n";
  body += "  " + n + "->growMode = " + hex(v.growMode) + ";\n";
  body += "  " + n + "->dragMode = " + hex(v.dragMode) + ";\n";
  body += "  " + n + "->eventMask = " + hex(v.eventMask) + ";\n";
  // A group's constructor receives its items but not which of them are chosen, so the value is set
  // apart.
  if (const auto* g = dynamic_cast<const ChoiceGroup*>(&v)) {
    body += "  " + n + "->value = " + std::to_string(g->value) + ";\n";
  }
  body += "  d->addSubview(" + n + ");\n";
}

// The data record's field `number` for control `v` (variable `n`).
void appendField(std::string& fields, View& v, const std::string& n, int number) {
  // A field of two bytes becomes a uint16_t, any other length a byte array, so that the struct has
  // the same size as the control's data. An input line c5 with 256 bytes as the third field gives
  // "uint8_t text3[256]; // InputLine c5".
  const uint16_t length = v.dataLength();
  const std::string kind = controlClass(v);
  fields += length == 2 ? "  uint16_t " : "  uint8_t ";
  fields += kind == "InputLine" ? "text" : "field";
  fields += std::to_string(number);
  if (length != 2) {
    fields += '[';
    fields += std::to_string(length);
    fields += ']';
  }
  fields += "; // ";
  fields += kind;
  fields += ' ';
  fields += n;
  fields += '\n';
}

} // namespace

// Replaces characters one for one, so different names can give the same identifier: "a b" and
// "a-b" both become a_b. "2nd" becomes _2nd and an empty name becomes a single underscore.
std::string identifierFor(const std::string& name) {
  std::string id;
  for (const char c : name) {
    id += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0])) != 0) {
    id = "_" + id;
  }
  return id;
}

// Collects declarations, later links and record fields in separate strings during one pass over
// the controls, then joins them into a header. The dialog is only read and stays with the caller.
std::string generateDialogCode(Dialog& d, const std::string& name) {
  const std::string id = identifierFor(name);
  DialogDesign walk(&d);
  GeneratedControls controls;
  controls.views = walk.controls();
  // Gives the dialog back before `walk` goes out of scope, as it belongs to the caller, which may
  // have it open in a design of its own.
  walk.release();
  // The names are settled before any code is written, because a label may be linked to a control
  // that comes later in the order. The backmost control is c1.
  for (size_t i = 0; i < controls.views.size(); ++i) {
    controls.names[controls.views[i]] = "c" + std::to_string(i + 1);
  }

  std::string body;
  std::string fixups;
  std::string fields;
  bool complete = true;
  int fieldNumber = 0;
  for (size_t i = 0; i < controls.views.size(); ++i) {
    View& v = *controls.views[i];
    const std::string make = constructorCall(controls, i);
    if (make.empty()) {
      // The control leaves a remark but no variable and no field. Its number stays used, so the
      // names of the controls after it do not shift.
      body += "  // " + controlClass(v) + " at " + rect(v.bounds()) +
              ": no generator for this class.\n";
      complete = false;
      continue;
    }
    const std::string& n = controls.names.at(&v);
    appendLaterLink(fixups, controls, i);
    appendControl(body, v, n, make);
    // Fields are numbered apart from the controls, counting just those with data: a static text c1
    // followed by an input line c2 gives the field text1.
    if (v.dataLength() > 0) {
      appendField(fields, v, n, ++fieldNumber);
    }
  }
  // Written after the controls and links, since makeCurrent needs a control that is already
  // inserted. A current view that is not among the controls is passed over.
  std::string current;
  if (d.current != nullptr && controls.names.count(d.current) != 0) {
    current = "  " + controls.names.at(d.current) + "->makeCurrent();\n";
  }

  std::string out;
  out += "// Generated by qvdesign from the resource \"" + name + "\".\n";
  out += "#pragma once\n\n#include <cstdint>\n\n";
  out += "#include <quillview/dialogs/Button.h>\n#include <quillview/dialogs/CheckBoxes.h>\n";
  out += "#include <quillview/dialogs/Dialog.h>\n#include <quillview/dialogs/History.h>\n";
  out += "#include <quillview/dialogs/InputLine.h>\n#include <quillview/dialogs/Label.h>\n";
  out += "#include <quillview/dialogs/ListBox.h>\n#include <quillview/dialogs/RadioButtons.h>\n";
  out += "#include <quillview/dialogs/StaticText.h>\n#include <quillview/editor/Memo.h>\n";
  out += "#include <quillview/views/ScrollBar.h>\n\n";
  out +=
      "#pragma pack(push, 1)\n// The dialog's data record, its controls backmost first.\nstruct " +
      id + "Data {\n" + (fields.empty() ? "  uint8_t none[1];\n" : fields) +
      "};\n#pragma pack(pop)\n";
  // Without fields the struct holds one placeholder byte, so its size would not match an empty
  // record; the check is written only when there are real fields.
  if (!fields.empty()) {
    out += "static_assert(sizeof(" + id + "Data) == " + std::to_string(d.dataLength()) +
           ", \"the data record of " + id + "\");\n";
  }
  out += "\n// Builds the dialog as the resource holds it";
  out += complete ? ".\n" : "; answers none, as a class above cannot be built.\n";
  out += "inline qv::Dialog* make" + id + "() {\n";
  // When a class has no generator the function returns at once and the rest of its body is put
  // between #if 0 and #endif. The header still compiles, and what could be generated remains
  // readable in it.
  if (!complete) {
    out += "  return nullptr;\n";
    out += "#if 0\n";
  }
  out += "  auto* d = new qv::Dialog(" + rect(d.bounds()) + ", " + literal(d.title) + ");\n";
  out += "  d->options = " + hex(d.options) + ";\n";
  out += "  d->helpNumber = " + std::to_string(d.helpNumber) + ";\n";
  out += "  d->flags = " + std::to_string(d.flags) + ";\n";
  // The order matters: the body declares the variables that the later links and the makeCurrent
  // call use.
  out += body + fixups + current;
  out += "  return d;\n";
  if (!complete) {
    out += "#endif\n";
  }
  out += "}\n";
  return out;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
  // The writer answers 0 for success and otherwise an errno value, which strerror turns into
  // words. `error` is left alone on success.
  const int rc = SafeFileWriter::writeWhole(path, text);
  if (rc != 0) {
    error = path + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

} // namespace qv
