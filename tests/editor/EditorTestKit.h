// Editors on the headless host: a root group that stands in for the
// application (covers the screen, maps colours, fetches scripted events), key
// presses handed straight to a view, the text picture with the cursor and the
// selection marked, and a prompt hook that records what the editor asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/DeviceSession.h"
#include <quillview/devices/EventSource.h>
#include <quillview/devices/Screen.h>
#include <quillview/editor/Editor.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

namespace qv::test {

// Root colour i is attribute 0x10 + i (so colour 6, the editor's text, is 0x16).
inline const std::vector<uint8_t>& editorRootAttributes() {
  static const std::vector<uint8_t> attributes = [] {
    std::vector<uint8_t> a;
    for (int i = 1; i <= 40; ++i) {
      a.push_back(static_cast<uint8_t>(0x10 + i));
    }
    return a;
  }();
  return attributes;
}

class EditorRoot : public Group {
public:
  explicit EditorRoot(HeadlessHost& host)
      : Group(Rect(0, 0, screenWidth, screenHeight)), host_(host) {
    state = Visible | Selected | Focused | Modal | Exposed | Active;
    options = 0;
    cacheBuffer = screenBuffer;
  }
  void fetchEvent(Event& e) override {
    if (pending.what != NoEvent) {
      e = pending;
      pending.what = NoEvent;
      return;
    }
    pollMouseEvent(e);
    if (e.what == NoEvent) {
      pollKeyEvent(e);
    }
    if (e.what == NoEvent) {
      host_.advanceTicks(1);
      if (++idlePolls_ > 2000) {
        ADD_FAILURE() << "the event script ran dry";
        std::abort();
      }
    }
  }
  void postEvent(const Event& e) override { pending = e; }
  Palette palette() const override {
    return Palette(editorRootAttributes().data(), editorRootAttributes().size());
  }

  Event pending;

private:
  HeadlessHost& host_;
  int idlePolls_ = 0;
};

// A key with the shift flags the host reports while it is handled.
struct Key {
  uint16_t code;
  uint8_t shift = 0;
};

inline void pressKey(HeadlessHost& host, View& view, Key key) {
  host.setShiftState(key.shift);
  Event e;
  e.what = KeyPress;
  e.keyCode = key.code;
  view.onEvent(e);
  host.setShiftState(0);
}

inline void sendCommand(View& view, uint16_t command) {
  Event e;
  e.what = CommandEvent;
  e.message.command = command;
  view.onEvent(e);
}

// Loads text given with '|' at the cursor.
inline void loadText(EditBuffer& b, std::string_view picture) {
  std::string text;
  size_t cursor = 0;
  for (char c : picture) {
    if (c == '|') {
      cursor = text.size();
    } else {
      text.push_back(c);
    }
  }
  const size_t n = std::min<size_t>(text.size(), b.bufferSize);
  std::copy_n(text.data(), n, b.buffer + b.bufferSize - n);
  b.setTextLength(static_cast<TextOffset>(n));
  b.setSelection(static_cast<TextOffset>(cursor), static_cast<TextOffset>(cursor), false);
}

// The text with '|' at the cursor and '<' '>' around a selection.
inline std::string textPicture(const EditBuffer& b) {
  std::string out;
  for (TextOffset p = 0; p <= b.textLength; ++p) {
    if (b.hasSelection() && p == b.selectionStart) {
      out += '<';
    }
    if (p == b.cursorOffset) {
      out += '|';
    }
    if (b.hasSelection() && p == b.selectionEnd) {
      out += '>';
    }
    if (p < b.textLength) {
      out += static_cast<char>(b.charAt(p));
    }
  }
  return out;
}

// Records every prompt (and a copy of a file-name info) and answers from a script,
// then `CancelCmd`.
struct PromptLog {
  static inline std::vector<uint16_t> prompts;
  static inline std::vector<std::string> names;
  static inline std::vector<uint16_t> answers;
  static inline std::string saveAsName;
  static uint16_t answer(uint16_t prompt, void* info) {
    prompts.push_back(prompt);
    const bool named = prompt >= ReadErrorPrompt && prompt <= SaveChangesPrompt;
    names.push_back(named && info != nullptr ? static_cast<const char*>(info) : "");
    if (prompt == SaveAsPrompt && !saveAsName.empty()) {
      auto* name = static_cast<char*>(info);
      const size_t n = std::min<size_t>(saveAsName.size(), MaxFileNameLength);
      saveAsName.copy(name, n);
      name[n] = 0;
    }
    if (answers.empty()) {
      return 11;
    }
    const uint16_t a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  static void reset() {
    prompts.clear();
    names.clear();
    answers.clear();
    saveAsName.clear();
    editorPrompt = answer;
    editorFlags = ConfirmReplace | KeepBackup;
    findText.clear();
    replaceText.clear();
  }
};

// A headless session with a root group; the prompt log is installed.
class EditorTest : public ::testing::Test {
protected:
  EditorTest() : session_(80, 25) {
    PromptLog::reset();
    root = new EditorRoot(session_.host());
  }
  ~EditorTest() override {
    root->destroy();
    editorPrompt = defaultEditorPrompt;
    theClipboard = nullptr;
  }
  HeadlessHost& host() { return session_.host(); }

  // An editor of 30 x 5 cells at the root's top left, its bars right of it and below it.
  struct BarredEditor {
    Editor* editor;
    ScrollBar* horizontal;
    ScrollBar* vertical;
  };
  BarredEditor addBarredEditor(uint32_t bufferSize = 4096) {
    auto* vertical = new ScrollBar(Rect(30, 0, 31, 5));
    auto* horizontal = new ScrollBar(Rect(0, 5, 30, 6));
    root->addSubview(vertical);
    root->addSubview(horizontal);
    auto* e = new Editor(Rect(0, 0, 30, 5), horizontal, vertical, nullptr, bufferSize);
    root->addSubview(e);
    return {e, horizontal, vertical};
  }
  // "line 0\n" to "line N-1\n".
  static std::string numberedLines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      text += "line " + std::to_string(i) + "\n";
    }
    return text;
  }

  DeviceSession session_;
  EditorRoot* root = nullptr;
};

} // namespace qv::test
