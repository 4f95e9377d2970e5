// The desktop demonstration program's application: its menu bar, status line
// and dialogs come by key from the resource block appended to its executable;
// its menus open the tool windows, file viewers, the change-directory, mouse and
// colour dialogs, context help on F1, a command shell, and save or restore the
// desktop. It never builds a menu or a dialog the resources should hold: a
// missing key simply leaves that part out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DemoCommands.h"
#include <quillview/app/Application.h>
#include <quillview/objects/FileStream.h>

namespace qv {

class FreeMemoryView;
class ResourceFile;
class TimeView;

// Help contexts of the views the demo makes.
constexpr uint16_t FileViewerHelpContext = 2;
constexpr uint16_t PuzzleHelpContext = 3;
constexpr uint16_t CalculatorHelpContext = 4;
constexpr uint16_t CalendarHelpContext = 5;
constexpr uint16_t AsciiChartHelpContext = 6;
constexpr uint16_t MouseOptionsHelpContext = 38;

// The full path of the program's own executable ("" when unknown).
extern std::string exeFileName;
// The demo's resources; none when the program has none (every key is then missing).
// Owned by whoever opened it (the program entry; a test).
extern ResourceFile* demoResources;
// True while a help window is open.
extern bool helpInUse;

// A buffered file stream for which any error is fatal: the program ends at once
// with exit code 255. The resources are read through it, so a damaged or vanished
// executable never yields half a menu.
class StrictFileStream : public BufferedFileStream {
public:
  StrictFileStream(const std::string& name, uint16_t mode, uint16_t bufferSize);
  void error(int16_t code, int16_t info) override;
};

// Registers every class the demo loads or stores, in the order the resources and
// the desktop file need: objects, views, menus, dialogs, desktop, file and
// directory dialogs, colour dialog, then help, puzzle, calendar, chart,
// calculator and file viewer. Safe to call more than once.
void registerDemoTypes();

// Opens the resource block appended to `exe` (or, when it carries none,
// "QVRDEMO.REZ" beside it) into demoResources. False with `message` set when no
// resources can be found; a stream error on the way ends the program (255).
bool openDemoResources(const std::string& exe, std::string& message);
// Destroys demoResources.
void closeDemoResources();

class DemoApp : public Application {
public:
  // The application with its desktop; initialize() loads menu bar and status line.
  DemoApp();

  // Makes the demo: the application, its clock and heap views, then a viewer or a
  // file dialog for each command-line name, in order.
  static DemoApp* create(const std::vector<std::string>& arguments);

  // The help hook (HelpCmd opens the help window, once); presses of any button
  // but the left one alone are dropped.
  void fetchEvent(Event& e) override;
  // The application's handling, then the demo's commands.
  void onEvent(Event& e) override;
  // The application's idle pass, the clock and heap views, Tile/Cascade enabling.
  void onIdle() override;
  void createMenuBar() override;
  void createStatusLine() override;
  void reportLowMemory() override;
  // Puts the viewer's keys (find, find next, go to line) on the status line while
  // a viewer is focused, before the stored entries.
  void addViewerStatusRange();
  // Lets the viewers read on in their files while nothing else happens.
  void readViewerFiles();

  // Inserts the clock (top right) and heap (bottom right) views in front of all.
  void insertGadgets();
  // Opens what each command-line name asks for.
  void openCommandLine(const std::vector<std::string>& arguments);
  // The file dialog from the resources; a chosen file is shown in a viewer.
  // `wildcard` becomes the dialog's initial name when it is not "*.*".
  void openFileDialog(const std::string& wildcard);
  // A file viewer window on `name`, shown when it passes checkNewView.
  void viewFile(const std::string& name);
  // DEMOHELP.HLP in the current directory, else beside the executable; "" if absent.
  static std::string helpFileName();
  // The command interpreter the shell command runs: COMSPEC, else SHELL, else /bin/sh.
  static std::string shellProgram();

  // The command actions.
  void tile();
  void cascade();
  void runResourceDialog(const char* key);
  void openTool(uint16_t command);
  void mouseOptions();
  void colors();
  void dosShell();

  TimeView* clock = nullptr;
  FreeMemoryView* heap = nullptr;
};

// The object filed under `key` in demoResources; none when there are no
// resources or the key is missing.
BaseObject* loadDemoResource(const char* key);

} // namespace qv
