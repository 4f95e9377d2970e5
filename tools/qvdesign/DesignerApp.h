// The designer's application: the resource list, the dialog being designed
// standing in the desktop as the program will show it, the palette and
// properties, undo and redo, test runs, saving.
#pragma once

#include <memory>
#include <string>

#include "DialogDesign.h"
#include "MenuDesign.h"
#include "ResourceDocument.h"
#include <quillview/app/Application.h>

namespace qv {

class ListWindow;
class PreviewGroup;
class SelectionLine;

// The designer's commands.
constexpr uint16_t DesignOpenCmd = 3000;
constexpr uint16_t DesignSaveCmd = 3001;
constexpr uint16_t DesignNewDialogCmd = 3002;
constexpr uint16_t DesignNewMenuBarCmd = 3003;
constexpr uint16_t DesignNewStatusLineCmd = 3004;
constexpr uint16_t DesignNewStringsCmd = 3005;
constexpr uint16_t DesignRenameCmd = 3006;
constexpr uint16_t DesignDuplicateCmd = 3007;
constexpr uint16_t DesignDeleteCmd = 3008;
constexpr uint16_t DesignUndoCmd = 3010;
constexpr uint16_t DesignRedoCmd = 3011;
constexpr uint16_t DesignPropertiesCmd = 3012;
constexpr uint16_t DesignRemoveControlCmd = 3013;
constexpr uint16_t DesignTabEarlierCmd = 3014;
constexpr uint16_t DesignTabLaterCmd = 3015;
constexpr uint16_t DesignTestCmd = 3016;
constexpr uint16_t DesignDialogPropertiesCmd = 3017;
constexpr uint16_t DesignGenerateCmd = 3018;
constexpr uint16_t DesignShowTabOrderCmd = 3019;
// DesignAddCmd + ControlKind: add a control of that kind.
constexpr uint16_t DesignAddCmd = 3100;

class DesignerApp : public Application {
public:
  void createMenuBar() override;
  void createStatusLine() override;
  void createDesktop() override;
  void fetchEvent(Event& e) override;
  void onEvent(Event& e) override;
  bool validate(uint16_t command) override;
  void destroy() override;

  // Opens `path` and shows its resources; false with `error` set on failure.
  bool openFile(const std::string& path, std::string& error);
  // Shows resource `i` in its editor (a dialog in the designer).
  void openResource(int i);
  // Saves the document with the design's edits; false after telling why.
  bool saveFile();

  ResourceDocument& document() { return document_; }
  DialogDesign* design() { return design_.get(); }
  MenuDesign* menuDesign() { return menuDesign_.get(); }
  // The line the menu editor has selected; -1 for none.
  int menuLine() const;
  void selectMenuLine(int i);
  // Shows the menu bar or status line as edited, the drop-downs open along the
  // selected line's path.
  void refreshMenuPreview();
  // The menu editor's keys: Enter edits, Ins adds an item or entry, Shift-Ins a
  // separator or range, F4 a sub-menu, Del removes, Ctrl-PgUp/PgDn move,
  // Ctrl-Z/Ctrl-Y undo and redo.
  bool menuKey(Event& e);
  void editMenuLine();
  // The resource the design edits; -1 for none.
  int designIndex() const { return designIndex_; }

  // Design events: a press on the designed dialog, keys while it is the current window.
  bool designMouse(Event& e);
  bool designKey(Event& e);
  // A press on the dialog outside its controls: the title row moves it, the
  // bottom-right corner resizes it.
  void dragDialog(Event& e, Point p);

private:
  void closeDesign();
  void showDialog(Dialog* d);
  void syncDesign();
  void refreshList();
  void updateSelectionLine();
  uint16_t runDialog(View* v);
  std::string askText(const std::string& title, const std::string& label, const std::string& value);
  std::string freeKey(const std::string& stem) const;
  // The resource commands; `i` is the resource the list has focused, -1 for none.
  void newResource(const std::string& stem, BaseObject* object);
  void renameResource(int i);
  void duplicateResource(int i);
  void deleteResource(int i);
  // The edit commands, on the dialog or the menu being designed.
  void undoEdit();
  void redoEdit();
  void removeSelected();
  // Earlier (-1) or later (+1) in tab order, or a menu line up or down.
  void moveSelected(int delta);
  // DesignAddCmd + kind: adds that control to the dialog; false for any other command.
  bool addControl(uint16_t command);
  void editProperties();
  void editDialogProperties();
  void testDialog();
  void showTabOrder();
  void generateCode();
  void tell(const std::string& text);

  ResourceDocument document_;
  std::unique_ptr<DialogDesign> design_;
  std::unique_ptr<MenuDesign> menuDesign_;
  ListWindow* menuWindow_ = nullptr;
  PreviewGroup* preview_ = nullptr;
  int designIndex_ = -1;
  int modalDepth_ = 0;
  ListWindow* list_ = nullptr;
  SelectionLine* selectionLine_ = nullptr;
};

} // namespace qv
