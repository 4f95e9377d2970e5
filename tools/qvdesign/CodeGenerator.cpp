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
      out += "\" \"";
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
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
  char b[12];
  std::snprintf(b, sizeof b, "0x%04X", v);
  return b;
}

std::string items(const ChoiceGroup& g) {
  std::string s;
  for (int i = 0; i < g.itemCount(); ++i) {
    s += "qv::makeStringItem(" + literal(g.itemText(i)) + ", ";
  }
  s += "nullptr";
  s.append(static_cast<size_t>(g.itemCount()), ')');
  return s;
}

} // namespace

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

std::string generateDialogCode(Dialog& d, const std::string& name) {
  const std::string id = identifierFor(name);
  DialogDesign walk(&d);
  const std::vector<View*> controls = walk.controls();
  walk.release();

  std::map<const View*, std::string> names;
  for (size_t i = 0; i < controls.size(); ++i) {
    names[controls[i]] = "c" + std::to_string(i + 1);
  }
  auto ref = [&](const View* v, size_t before) -> std::string {
    const auto it = names.find(v);
    if (v == nullptr || it == names.end()) {
      return "nullptr";
    }
    // A control inserted later is tied once it is made.
    for (size_t i = 0; i < before; ++i) {
      if (controls[i] == v) {
        return it->second;
      }
    }
    return "nullptr";
  };

  std::string body;
  std::string fixups;
  std::string fields;
  bool complete = true;
  int fieldNumber = 0;
  for (size_t i = 0; i < controls.size(); ++i) {
    View* v = controls[i];
    const std::string& n = names[v];
    const std::string r = rect(v->bounds());
    std::string make;
    if (auto* b = dynamic_cast<Button*>(v)) {
      make = "new qv::Button(" + r + ", " + literal(b->title) + ", " + std::to_string(b->command) +
             ", " + std::to_string(b->flags) + ")";
    } else if (auto* l = dynamic_cast<Label*>(v)) {
      make = "new qv::Label(" + r + ", " + literal(l->text) + ", " + ref(l->link, i) + ")";
      if (l->link != nullptr && ref(l->link, i) == "nullptr" && names.count(l->link) != 0) {
        fixups += "  " + n + "->link = " + names[l->link] + ";\n";
      }
    } else if (auto* t = dynamic_cast<StaticText*>(v);
               t != nullptr && controlClass(*v) == "StaticText") {
      make = "new qv::StaticText(" + r + ", " + literal(t->text) + ")";
    } else if (auto* in = dynamic_cast<InputLine*>(v);
               in != nullptr && controlClass(*v) == "InputLine") {
      make = "new qv::InputLine(" + r + ", " + std::to_string(in->maxLength) + ")";
    } else if (auto* h = dynamic_cast<HistoryButton*>(v)) {
      make = "new qv::HistoryButton(" + r + ", " + ref(h->link, i) + ", " +
             std::to_string(h->historyId) + ")";
    } else if (auto* cb = dynamic_cast<CheckBoxes*>(v)) {
      make = "new qv::CheckBoxes(" + r + ", " + items(*cb) + ")";
    } else if (auto* rb = dynamic_cast<RadioButtons*>(v)) {
      make = "new qv::RadioButtons(" + r + ", " + items(*rb) + ")";
    } else if (auto* lb = dynamic_cast<ListBox*>(v);
               lb != nullptr && controlClass(*v) == "ListBox") {
      make = "new qv::ListBox(" + r + ", " + std::to_string(lb->columnCount) + ", " +
             ref(lb->vBar, i) + ")";
    } else if (auto* sb = dynamic_cast<ScrollBar*>(v);
               sb != nullptr && controlClass(*v) == "ScrollBar") {
      make = "new qv::ScrollBar(" + r + ")";
    } else if (auto* m = dynamic_cast<Memo*>(v)) {
      make = "new qv::Memo(" + r + ", " + ref(m->horizontalScrollBar, i) + ", " +
             ref(m->verticalScrollBar, i) + ", nullptr, " +
             std::to_string(std::max(0, static_cast<int>(m->dataLength()) - 2)) + ")";
    }
    if (make.empty()) {
      body += "  // " + controlClass(*v) + " at " + r + ": no generator for this class.\n";
      complete = false;
      continue;
    }
    body += "  auto* " + n + " = " + make + ";\n";
    body += "  " + n + "->options = " + hex(v->options) + ";\n";
    body += "  " + n + "->helpNumber = " + std::to_string(v->helpNumber) + ";\n";
    body += "  " + n + "->growMode = " + hex(v->growMode) + ";\n";
    body += "  " + n + "->dragMode = " + hex(v->dragMode) + ";\n";
    body += "  " + n + "->eventMask = " + hex(v->eventMask) + ";\n";
    if (auto* g = dynamic_cast<ChoiceGroup*>(v)) {
      body += "  " + n + "->value = " + std::to_string(g->value) + ";\n";
    }
    body += "  d->addSubview(" + n + ");\n";
    const uint16_t length = v->dataLength();
    if (length > 0) {
      ++fieldNumber;
      const std::string fieldName = controlClass(*v) == "InputLine"
                                        ? "text" + std::to_string(fieldNumber)
                                        : "field" + std::to_string(fieldNumber);
      if (length == 2) {
        fields += "  uint16_t " + fieldName + "; // " + controlClass(*v) + " " + n + "\n";
      } else {
        fields += "  uint8_t " + fieldName + "[" + std::to_string(length) + "]; // " +
                  controlClass(*v) + " " + n + "\n";
      }
    }
  }
  std::string current;
  if (d.current != nullptr && names.count(d.current) != 0) {
    current = "  " + names[d.current] + "->makeCurrent();\n";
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
  if (!fields.empty()) {
    out += "static_assert(sizeof(" + id + "Data) == " + std::to_string(d.dataLength()) +
           ", \"the data record of " + id + "\");\n";
  }
  out += "\n// Builds the dialog as the resource holds it";
  out += complete ? ".\n" : "; answers none, as a class above cannot be built.\n";
  out += "inline qv::Dialog* make" + id + "() {\n";
  if (!complete) {
    out += "  return nullptr;\n";
    out += "#if 0\n";
  }
  out += "  auto* d = new qv::Dialog(" + rect(d.bounds()) + ", " + literal(d.title) + ");\n";
  out += "  d->options = " + hex(d.options) + ";\n";
  out += "  d->helpNumber = " + std::to_string(d.helpNumber) + ";\n";
  out += "  d->flags = " + std::to_string(d.flags) + ";\n";
  out += body + fixups + current;
  out += "  return d;\n";
  if (!complete) {
    out += "#endif\n";
  }
  out += "}\n";
  return out;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
  const int rc = SafeFileWriter::writeWhole(path, text);
  if (rc != 0) {
    error = path + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

} // namespace qv
