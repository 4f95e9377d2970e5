// The demo's resources as rezgen builds them: the menu bar, the status line and
// the four dialogs the demo loads by key, made with the framework's ordinary
// constructors, and the whole run that stores them in a resource file. The
// builders answer new objects that the caller destroys; nothing here runs an
// event loop or draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "DemoCommands.h"

namespace qv {

class ChDirDialog;
class ColorDialog;
class Dialog;
class FileDialog;
class MenuBar;
class StatusLine;

// The file rezgen writes in the current directory.
inline constexpr std::string_view DemoResourceFileName = "QVRDEMO.REZ";
// The output stream's buffer.
constexpr uint16_t DemoResourceBufferSize = 4096;

// The keys, in the order their records are put.
inline constexpr std::array<std::string_view, 6> DemoResourceKeys = {
    "MenuBar", "StatusLine", "FileOpenDialog", "AboutDialog", "ColorSelectDialog", "ChDirDialog"};

// The lines of the about box, each centred.
inline constexpr std::string_view AboutTitleLine = "Quillview Demo";
inline constexpr std::string_view AboutNoticeLine = "Copyright (c) 2026";
inline constexpr std::string_view AboutMakerLine = "The Quillview developers";

// Registers, unit by unit, every class the demo's resources hold: collections,
// views, menus and status line, dialogs and controls, file and directory
// dialogs, colour dialog. Safe to call more than once.
void registerDemoResourceTypes();

MenuBar* makeDemoMenuBar();
StatusLine* makeDemoStatusLine();
FileDialog* makeFileOpenDialog();
Dialog* makeAboutDialog();
ColorDialog* makeColorSelectDialog();
ChDirDialog* makeChDirDialog();

// The whole run: the device layer is started, `fileName` created, the types
// registered and the six resources built, put and destroyed in key order, the
// resource file closed. Any stream failure ends the program (GeneratorStream).
// Needs an installed host.
void writeDemoResources(const std::string& fileName);

} // namespace qv
