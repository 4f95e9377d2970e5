// The demo's application: resources by key, command dispatch, the help hook,
// the command line, the command shell and the colour and mouse settings.
#include "DemoApp.h"

#include <algorithm>
#include <array>

#include "AsciiTable.h"
#include "Calculator.h"
#include "Calendar.h"
#include "DesktopFile.h"
#include "FileViewer.h"
#include "Gadgets.h"
#include "HelpFile.h"
#include "HelpWindow.h"
#include "MouseDialog.h"
#include "Puzzle.h"
#include <quillview/app/Desktop.h>
#include <quillview/devices/EventSource.h>
#include <quillview/devices/MemoryPool.h>
#include <quillview/devices/Screen.h>
#include <quillview/devices/SystemError.h>
#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/HostFiles.h>
#include <quillview/devices/host/HostProcess.h>
#include <quillview/devices/host/RunError.h>
#include <quillview/dialogs/Dialog.h>
#include <quillview/dialogs/MessageBox.h>
#include <quillview/menus/Menu.h>
#include <quillview/menus/MenuBar.h>
#include <quillview/menus/MenuView.h>
#include <quillview/menus/StatusLine.h>
#include <quillview/objects/Collection.h>
#include <quillview/objects/ResourceFile.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/ColorDialog.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/ViewRegistration.h>
#include <quillview/views/Window.h>

namespace qv {

std::string exeFileName;
// Set by openDemoResources and owned here until closeDemoResources; null while nothing is open.
ResourceFile* demoResources = nullptr;
// True while help is on screen: the help window's modal loop fetches events through the same
// fetchEvent, and a second help command must not open another window over it.
bool helpInUse = false;

namespace {

constexpr uint16_t ResourceBufferSize = 4096;
constexpr const char* ResourceFileName = "QVRDEMO.REZ";
constexpr const char* HelpFileName = "DEMOHELP.HLP";
constexpr uint16_t KbCtrlL = 0x260C;

// Whether `path` names something that is not a directory.
bool isPlainFile(const std::string& path) {
  FileInfo info;
  return statFile(path, info) == 0 && !info.isDirectory;
}

// Whether `path` names a regular file (following links): what a resource stream
// can open. Anything else fails the open, which ends the program.
bool isRegularFile(const std::string& path) {
  FileInfo info;
  return statFile(path, info) == 0 && info.isRegular;
}

ResourceFile* resourcesOn(const std::string& path) {
  auto* s = new StrictFileStream(path, OpenForReading, ResourceBufferSize);
  return new ResourceFile(s);
}

} // namespace

// --- StrictFileStream ------------------------------------------------------------

StrictFileStream::StrictFileStream(const std::string& name, uint16_t mode, uint16_t bufferSize)
    : BufferedFileStream(bufferSize) {
  // Opened here, not in the base constructor, so that a failure reaches our error.
  open(name, mode);
}

// Ends the program with run-time error 255 on any stream error, after the base class has handled
// it.
void StrictFileStream::error(int16_t code, int16_t info) {
  BufferedFileStream::error(code, info);
  runError(255);
}

// --- Registration and resources --------------------------------------------------

void registerDemoTypes() {
  // One flag covers all the calls below, so callers may repeat this freely. It has to run before
  // the first resource is loaded, since stored objects are rebuilt through their registered types.
  static bool registered = false;
  if (registered) {
    return;
  }
  registered = true;
  registerCollections();
  registerViews();
  registerMenuTypes();
  registerDialogs();
  registerDesktopTypes();
  registerFileDialog();
  registerChDirDialog();
  registerColorDialog();
  registerHelpFile();
  registerPuzzle();
  registerCalendar();
  registerAsciiTable();
  registerCalculator();
  registerFileViewer();
}

// Looks for resources in the executable itself, then in the resource file beside it. The old file
// is closed first, so after a failure no resources are open and the message says why. Each path is
// tested before it is opened because resourcesOn uses a stream that ends the program on error.
bool openDemoResources(const std::string& exe, std::string& message) {
  closeDemoResources();
  if (exe.empty() || !isRegularFile(exe)) {
    message = "The program's own executable could not be found.";
    return false;
  }
  ResourceFile* resources = resourcesOn(exe);
  // An executable without resources still opens, with a count of 0; it is then given up before the
  // other file is opened.
  if (resources->count() == 0) {
    qv::destroy(resources);
    std::string beside = directoryPart(exe) + ResourceFileName;
    if (!isRegularFile(beside)) {
      message =
          std::string("No resources in ") + exe + " and no " + ResourceFileName + " beside it.";
      return false;
    }
    resources = resourcesOn(beside);
  }
  demoResources = resources;
  return true;
}

void closeDemoResources() {
  qv::destroy(demoResources);
  demoResources = nullptr;
}

BaseObject* loadDemoResource(const char* key) {
  return demoResources != nullptr ? demoResources->get(key) : nullptr;
}

namespace {

// `object` as a `T`; an object of another class is destroyed.
template <class T> T* objectAs(BaseObject* object) {
  T* typed = dynamic_cast<T*>(object);
  if (typed == nullptr) {
    qv::destroy(object);
  }
  return typed;
}

} // namespace

// --- DemoApp ---------------------------------------------------------------------

DemoApp::DemoApp() = default;

DemoApp* DemoApp::create(const std::vector<std::string>& arguments) {
  auto* app = makeApplication<DemoApp>();
  app->insertGadgets();
  app->openCommandLine(arguments);
  return app;
}

void DemoApp::insertGadgets() {
  // Already inserted: a second call must not add a second clock and heap view.
  if (clock != nullptr) {
    return;
  }
  Rect r = extent();
  // On an 80-column screen the clock takes columns 71 to 79 of the top row; the heap view below
  // takes 70 to 78 of the bottom row, leaving the last column free.
  r.a.x = static_cast<int16_t>(r.b.x - 9);
  r.b.y = static_cast<int16_t>(r.a.y + 1);
  clock = new TimeView(r);
  clock->growMode = TrackLeft | TrackRight;
  addSubview(clock);

  r = extent();
  r.b.x = static_cast<int16_t>(r.b.x - 1);
  r.a.x = static_cast<int16_t>(r.b.x - 9);
  r.a.y = static_cast<int16_t>(r.b.y - 1);
  heap = new FreeMemoryView(r);
  heap->growMode = TrackAll;
  addSubview(heap);
}

void DemoApp::openCommandLine(const std::vector<std::string>& arguments) {
  for (std::string name : arguments) {
    if (name.empty()) {
      continue;
    }
    // A folder, with or without its final separator, opens the file dialog on it.
    if (name.back() != '/' && !hasWildcards(name)) {
      FileInfo info;
      if (statFile(name, info) == 0 && info.isDirectory) {
        name += '/';
      }
    }
    if (name.back() == '/') {
      name += "*.*";
    }
    if (hasWildcards(name)) {
      openFileDialog(name);
    } else {
      viewFile(absolutePath(name));
    }
  }
}

// Help is taken here, while the event is being fetched, so it is dealt with before any view sees
// the command, and onEvent has no case for it.
void DemoApp::fetchEvent(Event& e) {
  Application::fetchEvent(e);
  if (e.what == CommandEvent && e.message.command == HelpCmd && !helpInUse) {
    helpInUse = true;
    std::string name = helpFileName();
    // A plain FileStream, not a StrictFileStream: a help file that cannot be opened should give a
    // message, not end the program.
    auto* help = new HelpFile(new FileStream(name, OpenForReading));
    if (help->stream == nullptr || help->stream->status != StreamOk) {
      messageBox("Could not open help file.", {}, ErrorKind | OkButton);
      qv::destroy(help);
    } else {
      // The window takes the help file and destroys it with itself.
      auto* w = checkNewView(new HelpWindow(help, helpContext()));
      if (w != nullptr) {
        execModal(w);
        qv::destroy(w);
      }
      consumeEvent(e);
    }
    helpInUse = false;
  } else if (e.what == MousePress && e.mouse.buttons != 1) {
    e.what = NoEvent;
  }
}

std::string DemoApp::helpFileName() {
  if (isPlainFile(HelpFileName)) {
    return absolutePath(HelpFileName);
  }
  if (!exeFileName.empty()) {
    std::string beside = directoryPart(exeFileName) + HelpFileName;
    if (isPlainFile(beside)) {
      return beside;
    }
  }
  return {};
}

void DemoApp::onEvent(Event& e) {
  // The base class goes first; a command it consumes is no longer a CommandEvent and fails the
  // test below.
  Application::onEvent(e);
  if (e.what != CommandEvent) {
    return;
  }
  switch (e.message.command) {
  case TileCmd: tile(); break;
  case CascadeCmd: cascade(); break;
  case OpenFileCmd: openFileDialog("*.*"); break;
  case ChangeDirMenuCmd: runResourceDialog("ChDirDialog"); break;
  case AboutCmd: runResourceDialog("AboutDialog"); break;
  case PuzzleCmd:
  case CalendarCmd:
  case AsciiTableCmd:
  case CalculatorCmd: openTool(e.message.command); break;
  case MouseOptionsCmd: mouseOptions(); break;
  case ColorsCmd: colors(); break;
  case DosShellCmd: dosShell(); break;
  case SaveDesktopCmd: saveDesktop(); break;
  case RetrieveDesktopCmd: retrieveDesktop(); break;
  // Leaves without consuming, so a command not listed here stays available to others.
  default: return;
  }
  consumeEvent(e);
}

void DemoApp::onIdle() {
  Application::onIdle();
  if (clock != nullptr) {
    clock->updateTime();
  }
  if (heap != nullptr) {
    heap->update();
  }
  readViewerFiles();
  // Tile and cascade are switched on every idle call to match the desktop, so no window has to
  // report its opening or closing.
  CommandSet arrange{TileCmd, CascadeCmd};
  bool tileable = theDesktop != nullptr &&
                  theDesktop->findSubview([](View* p) { return (p->options & Tileable) != 0; });
  if (tileable) {
    allowCommands(arrange);
  } else {
    forbidCommands(arrange);
  }
}

void DemoApp::createMenuBar() {
  theMenuBar = objectAs<MenuBar>(loadDemoResource("MenuBar"));
  if (theMenuBar != nullptr) {
    // The stored bar is 80 cells wide; this screen may be any width.
    Rect r = extent();
    r.b.y = static_cast<int16_t>(r.a.y + 1);
    theMenuBar->assignBounds(r);
    theMenuBar->growMode = TrackRight;
  }
}

void DemoApp::createStatusLine() {
  theStatusLine = objectAs<StatusLine>(loadDemoResource("StatusLine"));
  if (theStatusLine != nullptr) {
    // The stored line sits on row 24; this screen may have any number of rows.
    Rect r = extent();
    r.a.y = static_cast<int16_t>(r.b.y - 1);
    theStatusLine->assignBounds(r);
    theStatusLine->growMode = TrackTop | TrackRight | TrackBottom;
    addViewerStatusRange();
  }
}

void DemoApp::addViewerStatusRange() {
  // The stored line has one range for every context: a viewer's context gets a
  // copy of the entries that cover it, followed by the viewer's own keys.
  const StatusRange* stored = theStatusLine->defs;
  // Stops at the first stored range that covers the viewer's context; if none does, stored ends
  // null and the new range holds only the viewer's keys.
  while (stored != nullptr &&
         !(stored->min <= FileViewerHelpContext && FileViewerHelpContext <= stored->max)) {
    stored = stored->next;
  }
  // Entries are linked from the last to the first, each call taking the rest of the list as its
  // final argument; Find Next appears twice because F8 and Ctrl+L both send it.
  StatusEntry* entries = makeStatusEntry(
      "~F7~ Find", KbF7, FileViewerFindCmd,
      makeStatusEntry(
          "~F8~ Next", KbF8, FileViewerFindNextCmd,
          makeStatusEntry("~F9~ Line", KbF9, FileViewerGoToLineCmd,
                          makeStatusEntry("", KbCtrlL, FileViewerFindNextCmd, nullptr))));
  std::vector<const StatusEntry*> copied;
  for (const StatusEntry* p = stored != nullptr ? stored->items : nullptr; p != nullptr;
       p = p->next) {
    copied.push_back(p);
  }
  // makeStatusEntry puts its entry in front, so the copies are added in reverse to keep their
  // order: A and B end as A, B, F7, F8, F9.
  for (auto p = copied.rbegin(); p != copied.rend(); ++p) {
    entries = makeStatusEntry((*p)->text, (*p)->keyCode, (*p)->command, entries);
  }
  // The range covers this one context and goes to the head of the list, ahead of any stored range
  // that covers it too.
  theStatusLine->defs =
      makeStatusRange(FileViewerHelpContext, FileViewerHelpContext, entries, theStatusLine->defs);
}

void DemoApp::readViewerFiles() {
  // One step of a viewer still reading its file; while one is, the loop must not
  // sleep until the next key, so the step is posted again.
  if (theDesktop != nullptr &&
      sendMessage(theDesktop, BroadcastEvent, FileViewerReadCmd, nullptr) != nullptr &&
      pendingEvent.what == NoEvent) {
    // Posted only while pendingEvent is empty, so that an event already waiting is not replaced.
    postEvent(Event::broadcast(FileViewerReadCmd));
  }
}

void DemoApp::reportLowMemory() {
  messageBox("Not enough memory available to complete operation.", {}, ErrorKind | OkButton);
}

void DemoApp::openFileDialog(const std::string& wildcard) {
  auto* d = checkNewView(objectAs<FileDialog>(loadDemoResource("FileOpenDialog")));
  if (d == nullptr) {
    return;
  }
  std::array<uint8_t, FileNameDataLength> record{};
  if (wildcard != "*.*" && wildcard.size() < FileNameDataLength) {
    record[0] = static_cast<uint8_t>(wildcard.size());
    std::copy(wildcard.begin(), wildcard.end(), record.begin() + 1);
    d->importData(record);
  }
  if (theDesktop->execModal(d) != CancelCmd) {
    record.fill(0);
    d->exportData(record);
    std::string chosen(reinterpret_cast<const char*>(record.data() + 1), record[0]);
    viewFile(chosen);
  }
  qv::destroy(d);
}

void DemoApp::viewFile(const std::string& name) {
  auto* w = new FileWindow(name);
  // This context is the one addViewerStatusRange made a status range for, with the viewer's keys.
  w->helpNumber = FileViewerHelpContext;
  if (checkNewView(w) != nullptr) {
    theDesktop->addSubview(w);
  }
}

void DemoApp::tile() { theDesktop->tile(theDesktop->extent()); }

void DemoApp::cascade() { theDesktop->cascade(theDesktop->extent()); }

// For dialogs that need no data put in or read out; the command that ends them is ignored.
void DemoApp::runResourceDialog(const char* key) {
  auto* d = checkNewView(objectAs<View>(loadDemoResource(key)));
  if (d != nullptr) {
    theDesktop->execModal(d);
    qv::destroy(d);
  }
}

// Creates a tool window, gives it its own help context and hands it to the desktop. Nothing limits
// the count: choosing the calculator twice opens two.
void DemoApp::openTool(uint16_t command) {
  Window* w = nullptr;
  switch (command) {
  case PuzzleCmd:
    w = new PuzzleWindow();
    w->helpNumber = PuzzleHelpContext;
    break;
  case CalendarCmd:
    w = new CalendarWindow();
    w->helpNumber = CalendarHelpContext;
    break;
  case AsciiTableCmd:
    w = new AsciiChartWindow();
    w->helpNumber = AsciiChartHelpContext;
    break;
  case CalculatorCmd:
    w = new CalcDialog();
    w->helpNumber = CalculatorHelpContext;
    break;
  default: return;
  }
  if (checkNewView(w) != nullptr) {
    theDesktop->addSubview(w);
  }
}

void DemoApp::mouseOptions() {
  auto* d = new MouseOptionsDialog();
  d->helpNumber = MouseOptionsHelpContext;
  if (checkNewView(d) == nullptr) {
    return;
  }
  d->importData(recordBytes(mouseSwapButtons));
  if (theDesktop->execModal(d) != CancelCmd) {
    d->exportData(recordBytes(mouseSwapButtons));
  }
  qv::destroy(d);
}

void DemoApp::colors() {
  auto* d = checkNewView(objectAs<ColorDialog>(loadDemoResource("ColorSelectDialog")));
  if (d == nullptr) {
    return;
  }
  // An index beyond the tables falls back to the first. The reference matters: accepted colours
  // are written straight into the application's own table.
  AppPaletteTable& table = appPalettes[appPaletteIndex < appPalettes.size() ? appPaletteIndex : 0];
  std::array<uint8_t, ColorPaletteDataLength> record{};
  record[0] = static_cast<uint8_t>(table.size());
  std::copy(table.begin(), table.end(), record.begin() + 1);
  d->importData(record);
  if (theDesktop->execModal(d) != CancelCmd) {
    record.fill(0);
    d->exportData(record);
    // The length byte comes from the dialog; the smaller of it and the table's size keeps the copy
    // inside the table.
    size_t n = std::min<size_t>(record[0], table.size());
    std::copy_n(record.begin() + 1, n, table.begin());
    // Buffered groups hold pictures in the old colours: drop every cache so that
    // each one draws afresh.
    stopMemory();
    startMemory();
    redrawSubviews();
  }
  qv::destroy(d);
}

std::string DemoApp::shellProgram() {
  std::string program = environmentValue("COMSPEC");
  if (program.empty()) {
    program = environmentValue("SHELL");
  }
  if (program.empty()) {
    program = "/bin/sh";
  }
  return program;
}

// The four services are stopped, the child runs, and they start again in exactly the reverse
// order.
void DemoApp::dosShell() {
  stopErrorHandling();
  stopEvents();
  closeScreen();
  stopMemory();

  // Written after closeScreen, so it goes to the plain terminal and not into the application's
  // picture.
  writeStandardOutput("Type EXIT to return...");
  runChildProgram(shellProgram());

  startMemory();
  openScreen();
  startEvents();
  startErrorHandling();
  // The child may have left the terminal another size.
  if (!takeScreenSize()) {
    // The child may have written over the screen, so it needs a full redraw even at an unchanged
    // size.
    redrawSubviews();
  }
}

} // namespace qv
