// The text editor driven by arbitrary input: a text of up to 4 KB is loaded
// (with the cursor and a selection anywhere in it), then keys (the Ctrl-K and
// Ctrl-Q prefixes, Shift with the movement keys), typed characters, editing
// and clipboard commands, undo, find and replace with texts and options from
// the input, mouse presses and drags, and relocations of the editor, each
// followed by a redraw. The find, replace and confirm prompts are answered
// from the input too. The text, its cursor and its selection must stay within
// the buffer; the sanitizers catch the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>

#include "FuzzHost.h"
#include <quillview/app/Application.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/host/HeadlessHost.h>
#include <quillview/dialogs/DialogCommands.h>
#include <quillview/editor/Editor.h>
#include <quillview/editor/EditorPrompt.h>
#include <quillview/views/Group.h>
#include <quillview/views/ScrollBar.h>

using namespace qv;

namespace {

constexpr uint16_t BufferSize = 4096;

constexpr uint16_t Keys[] = {
    KbLeft, KbRight, KbUp, KbDown, KbHome, KbEnd, KbPgUp, KbPgDn, KbCtrlLeft, KbCtrlRight,
    KbCtrlHome, KbCtrlEnd, KbCtrlPgUp, KbCtrlPgDn, KbDel, KbBack, KbCtrlBack, KbEnter, KbTab, KbIns,
    KbCtrlIns, KbShiftIns, KbShiftDel, KbCtrlDel, KbEsc,
    // Ctrl-A to Ctrl-Z as the keyboard gives them: scan code and control character.
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709, 0x240A, 0x250B, 0x260C,
    0x320D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117, 0x2D18,
    0x1519, 0x2C1A};
// Letters that follow a prefix, plain and as control keys.
constexpr uint16_t PrefixKeys[] = {0x3062, 0x3042, 0x246B, 0x234B, 0x2368, 0x2E63, 0x2D78,
                                   0x2079, 0x1F73, 0x2064, 0x1372, 0x2E43, 0x2166, 0x1E41,
                                   0x1579, 0x2348, 0x1F13, 0x2004, 0x1312, 0x2E03, 0x2106,
                                   0x1E01, 0x2308, 0x1579, 0x2D78, 0x1265};
constexpr uint16_t Commands[] = {
    CutCmd,           CopyCmd,       PasteCmd,       UndoCmd,        ClearCmd,
    FindCmd,          ReplaceCmd,    SearchAgainCmd, CharLeftCmd,    CharRightCmd,
    WordLeftCmd,      WordRightCmd,  LineStartCmd,   LineEndCmd,     LineUpCmd,
    LineDownCmd,      PageUpCmd,     PageDownCmd,    TextStartCmd,   TextEndCmd,
    NewLineCmd,       BackspaceCmd,  DeleteCharCmd,  DeleteWordCmd,  DeleteLineStartCmd,
    DeleteLineEndCmd, DeleteLineCmd, InsertModeCmd,  StartSelectCmd, HideSelectCmd,
    AutoIndentCmd};
constexpr uint16_t Answers[] = {OkCmd, YesCmd, NoCmd, CancelCmd};

class Input {
public:
  explicit Input(std::span<const uint8_t> bytes) : in_(bytes) {}
  bool done() const { return pos_ >= in_.size(); }
  uint8_t byte() { return pos_ < in_.size() ? in_[pos_++] : 0; }
  uint16_t word() {
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  // A short text: a length byte (at most `most`), then that many bytes.
  std::string text(size_t most) {
    const size_t wanted = byte() % (most + 1); // read before what is left is counted
    const size_t n = std::min<size_t>(wanted, in_.size() - pos_);
    std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
    pos_ += n;
    return s;
  }

private:
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
};

Input* input = nullptr;

// The prompts: find and replace take their texts and options from the input,
// every prompt its answer.
uint16_t answerPrompt(uint16_t prompt, void* info) {
  if (prompt == FindPrompt && info != nullptr) {
    auto* r = static_cast<FindRecord*>(info);
    r->setFindText(input->text(MaxFindLength));
    r->setOptionWord(input->byte());
  } else if (prompt == ReplacePrompt && info != nullptr) {
    auto* r = static_cast<ReplaceRecord*>(info);
    r->setFindText(input->text(MaxFindLength));
    r->setReplaceText(input->text(MaxFindLength));
    r->setOptionWord(input->byte());
  }
  return Answers[input->byte() % std::size(Answers)];
}

// Stands in for the application: covers the screen and draws into screen memory.
// Inside a mouse drag it hands out the scripted motions, then the release.
class Root : public Group {
public:
  Root() : Group(Rect(0, 0, screenWidth, screenHeight)) {
    state = Visible | Selected | Focused | Modal | Exposed | Active;
    options = 0;
    cacheBuffer = screenBuffer;
  }
  void destroy() override {
    cacheBuffer = nullptr;
    Group::destroy();
  }
  void fetchEvent(Event& e) override {
    if (++fetches > 100000) {
      std::abort(); // a loop that never ends
    }
    if (!mouse.empty()) {
      e = mouse.front();
      mouse.pop_front();
      return;
    }
    e = Event();
    e.what = MouseRelease;
    e.mouse.where = released;
  }
  Palette palette() const override { return Palette(defaultAppPalettes[ColourPalette]); }

  std::deque<Event> mouse;
  Point released;
  int fetches = 0;
};

void sendKey(HeadlessHost& host, Editor& editor, uint16_t code, uint8_t shift) {
  host.setShiftState(shift);
  Event e;
  e.what = KeyPress;
  e.keyCode = code;
  editor.onEvent(e);
  host.setShiftState(0);
}

void sendCommand(Editor& editor, uint16_t command) {
  Event e;
  e.what = CommandEvent;
  e.message.command = command;
  editor.onEvent(e);
}

void loadText(Editor& editor, Input& in) {
  EditBuffer& b = editor.content;
  const uint16_t n = static_cast<uint16_t>(in.word() % (BufferSize + 1));
  std::string text;
  for (uint16_t i = 0; i < n && !in.done(); ++i) {
    text.push_back(static_cast<char>(in.byte()));
  }
  std::copy(text.begin(), text.end(), b.buffer + b.bufferSize - text.size());
  b.setTextLength(static_cast<uint16_t>(text.size()));
  const auto length = static_cast<uint16_t>(b.textLength);
  const uint16_t from = static_cast<uint16_t>(in.word() % (length + 1));
  const uint16_t to = static_cast<uint16_t>(in.word() % (length + 1));
  b.setSelection(std::min(from, to), std::max(from, to), from > to);
}

void step(HeadlessHost& host, Root& root, Editor& editor, Input& in) {
  const uint8_t kind = in.byte();
  const uint8_t shift = (kind & 0x80) ? LeftShiftDown : 0;
  switch (kind % 8) {
  case 0:
  case 1: sendKey(host, editor, Keys[in.byte() % std::size(Keys)], shift); break;
  case 2: {
    // A prefix and the key after it.
    sendKey(host, editor, (kind & 0x40) ? 0x250B : 0x1011, 0);
    sendKey(host, editor, PrefixKeys[in.byte() % std::size(PrefixKeys)], shift);
    break;
  }
  case 3: {
    const uint8_t c = in.byte();
    sendKey(host, editor, static_cast<uint16_t>(HeadlessHost::keyCodeOf(static_cast<char>(c)) | c),
            0);
    break;
  }
  case 4: sendCommand(editor, Commands[in.byte() % std::size(Commands)]); break;
  case 5: {
    // A press, some motions (inside and outside the editor), then the release.
    Event press;
    press.what = MousePress;
    press.mouse.where = Point(in.byte() % screenWidth, in.byte() % screenHeight);
    press.mouse.buttons = 1;
    press.mouse.isDouble = in.byte() & 1;
    const int moves = in.byte() % 8;
    for (int i = 0; i < moves; ++i) {
      Event m;
      m.what = (in.byte() & 1) ? MouseRepeat : MouseMotion;
      m.mouse.where = Point(in.byte() % screenWidth, in.byte() % screenHeight);
      m.mouse.buttons = 1;
      root.mouse.push_back(m);
    }
    root.released = Point(in.byte() % screenWidth, in.byte() % screenHeight);
    host.setShiftState(shift);
    editor.onEvent(press);
    host.setShiftState(0);
    root.mouse.clear();
    break;
  }
  case 6: {
    const int x = in.byte() % 60;
    const int y = in.byte() % 20;
    editor.relocate(Rect(x, y, x + 1 + in.byte() % 60, y + 1 + in.byte() % 20));
    break;
  }
  default: editorFlags = in.word(); break;
  }
  root.refresh();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessHost* host = fuzz::startHost(fuzz::Start::Screen);
  Input in(std::span<const uint8_t>(data, size));
  input = &in;
  View::replaceCommands(initialCommands());
  editorPrompt = answerPrompt;
  editorFlags = ConfirmReplace | KeepBackup;
  findText.clear();
  replaceText.clear();

  auto* root = new Root;
  auto* clip = new Editor(Rect(0, 20, 80, 25), nullptr, nullptr, nullptr, BufferSize);
  root->addSubview(clip);
  theClipboard = clip;
  auto* vertical = new ScrollBar(Rect(79, 0, 80, 18));
  auto* horizontal = new ScrollBar(Rect(0, 18, 79, 19));
  auto* indicator = new PositionIndicator(Rect(0, 19, 12, 20));
  root->addSubview(vertical);
  root->addSubview(horizontal);
  root->addSubview(indicator);
  auto* editor = new Editor(Rect(0, 0, 79, 18), horizontal, vertical, indicator, BufferSize);
  root->addSubview(editor);
  if (editor->valid) {
    loadText(*editor, in);
    for (int i = 0; i < 2000 && !in.done(); ++i) {
      step(*host, *root, *editor, in);
    }
  }
  destroy(root);
  theClipboard = nullptr;
  editorPrompt = defaultEditorPrompt;
  input = nullptr;
  return 0;
}
