/*
 * Builds and shows the lines of a directory tree and keeps track of which one is current.
 * newDirectory composes a fresh DirEntryCollection, either the host's roots or the path down to
 * one directory plus its sorted subdirectories, then hands it to newList, which takes ownership
 * and destroys the old lines. cur is an index into that collection and is set before the handover,
 * because isItemSelected compares line numbers with it. A double click changes nothing here: it
 * posts a command, and the tree changes when newDirectory is called.
 */
#include <quillview/stddialogs/DirectoryTree.h>

#include <algorithm>

#include <quillview/devices/host/HostDirectory.h>
#include <quillview/dialogs/Button.h>
#include <quillview/objects/Stream.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/FileEntry.h>

namespace qv {

namespace {

bool isDrives(std::string_view path) { return path == DrivesName; }

// Whether `point` (a root) holds `path`.
bool rootHolds(const std::string& point, const std::string& path) {
  // The test below would look for a '/' at index 1 and so reject /usr, hence the separate answer
  // for the root directory.
  if (point == "/") {
    return true;
  }
  // The match must end at a name boundary: /mnt holds /mnt and /mnt/a, but not /mntx.
  return path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

} // namespace

DirectoryTree::DirectoryTree(const Rect& bounds, ScrollBar* aVBar) : ListBox(bounds, 1, aVBar) {}

DirectoryTree::DirectoryTree(Stream& s) : ListBox(s) {
  // A stream may carry a collection of another class. It is dropped and the stream marked invalid,
  // since entries() casts without checking.
  if (list != nullptr && dynamic_cast<DirEntryCollection*>(list) == nullptr) {
    list->destroy();
    list = nullptr;
    range = 0;
    s.invalidData(0);
  }
}

void DirectoryTree::destroy() {
  if (list != nullptr) {
    list->destroy();
    list = nullptr;
  }
  ListBox::destroy();
}

DirEntryCollection* DirectoryTree::entries() const {
  return static_cast<DirEntryCollection*>(list);
}

std::optional<DirEntry> DirectoryTree::focusedEntry() const {
  if (entries() == nullptr || range <= 0) {
    return std::nullopt;
  }
  return entries()->entryAt(focused);
}

std::string DirectoryTree::itemText(int i, int) {
  return entries() != nullptr ? entries()->shownTextAt(i) : std::string();
}

bool DirectoryTree::isItemSelected(int i) { return i == cur; }

void DirectoryTree::newList(Collection* aList) {
  if (aList != nullptr && dynamic_cast<DirEntryCollection*>(aList) == nullptr) {
    aList->destroy(); // this tree shows its own lines only
    aList = nullptr;
  }
  // Passing the list already shown keeps it alive and sets its range anew.
  if (list != nullptr && list != aList) {
    list->destroy();
  }
  list = aList;
  setRange(entries() != nullptr ? entries()->size() : 0);
  if (range > 0) {
    focusItem(0);
  }
  refresh();
}

void DirectoryTree::onEvent(Event& e) {
  if (e.what == MousePress && e.mouse.isDouble != 0) {
    postEvent(Event::command(ChangeDirCmd));
    consumeEvent(e);
    return;
  }
  ListBox::onEvent(e);
}

void DirectoryTree::changeState(uint16_t flag, bool on) {
  ListBox::changeState(flag, on);
  if ((flag & Focused) != 0) {
    // The cast gives null when the tree stands in some other owner, and then no button changes.
    auto* dialog = dynamic_cast<ChDirDialog*>(owner);
    if (dialog != nullptr && dialog->chDirButton != nullptr) {
      dialog->chDirButton->makeDefault(on);
    }
  }
}

void DirectoryTree::newDirectory(const std::string& path) {
  dir = path;
  auto* lines = new DirEntryCollection(5, 5);
  lines->add(DrivesName, DrivesName);
  cur = 0;
  if (isDrives(dir)) {
    const std::vector<std::string> roots = hostRoots();
    const std::string here = currentDirectory();
    size_t best = 0;
    for (size_t i = 0; i < roots.size(); ++i) {
      // The last root is tested for first, so a lone root gets the closing graphics.
      std::string_view graphics = i + 1 == roots.size() ? LastDriveGraphics
                                  : i == 0              ? FirstSubGraphics
                                                        : FurtherSubGraphics;
      // Roots can nest, so the longest one wins: for /mnt/a the root /mnt beats /. Without a match
      // cur stays 0, the "Drives" line.
      if (rootHolds(roots[i], here) && roots[i].size() >= best) {
        best = roots[i].size();
        cur = lines->size();
      }
      lines->addLine(0, graphics, roots[i], -1, roots[i]);
    }
  } else {
    // For /usr/local the lines are 0 "Drives", 1 "/", 2 "usr" at indent 2 and 3 "local" at indent
    // 4; cur becomes 3 and the subdirectories stand at indent 6.
    int indent = 2;
    std::string soFar = "/";
    lines->addLine(0, PathGraphics, "/", -1, "/");
    size_t start = 1;
    while (start < dir.size()) {
      size_t end = dir.find('/', start);
      if (end == std::string::npos) {
        end = dir.size();
      }
      const std::string name = dir.substr(start, end - start);
      start = end + 1;
      // Doubled or trailing slashes give empty names, which get no line.
      if (name.empty()) {
        continue;
      }
      soFar += name;
      // The parent is the line just before, from which directoryAt joins the full path.
      lines->addLine(indent, PathGraphics, name, lines->size() - 1, name);
      indent += 2;
      soFar += '/';
    }
    cur = lines->size() - 1;

    // The host lists a directory in no useful order: show the names sorted.
    // Only directories are kept, and telling them needs no stat on most file
    // systems, so a folder of a million files is read in one quick pass.
    FileEntryCollection subdirectories(0, 5);
    DirectoryReader reader(soFar);
    while (reader.next()) {
      const std::string_view name = reader.name();
      if (!name.empty() && name[0] != '.' && reader.kind() == EntryKind::Directory &&
          !subdirectories.append(name, FaDirectory)) {
        break; // out of memory: the lines read so far are shown
      }
    }
    subdirectories.sortEntries();
    for (int i = 0; i < subdirectories.size(); ++i) {
      const std::string_view graphics = i == 0 ? FirstSubGraphics : FurtherSubGraphics;
      if (!lines->addLine(indent, graphics, subdirectories.nameAt(i), cur,
                          subdirectories.nameAt(i))) {
        break;
      }
    }
    // Without subdirectories this closes the path's own last line instead.
    lines->closeLastBranch();
  }
  newList(lines);
  focusItemClamped(cur);
}

} // namespace qv
