// The file dialog's list and the change-directory tree on large folders: a
// folder of 100,000 and one of 1,000,000 entries (files, with one entry in a
// hundred a directory) is listed, sorted and searched incrementally, and the
// tree is built on it. Prints the times and the memory the list holds; it
// checks nothing.
//
// The folders are made once under the temporary directory
// (qv-bench-filedialog-N) and reused by later runs.
//
//   bench_filedialog [entries...]      default: 100000 1000000
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <quillview/devices/host/HostDirectory.h>
#include <quillview/stddialogs/ChDirDialog.h>
#include <quillview/stddialogs/FileDialog.h>
#include <quillview/views/ScrollBar.h>

using namespace qv;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Entry i: "Entry-<i>.txt" in mixed case, so the sort folds case; every
// hundredth a directory "Folder-<i>".
std::string nameOf(int i, bool& isDirectory) {
  char name[32];
  isDirectory = i % 100 == 0;
  std::snprintf(name, sizeof name,
                isDirectory ? "Folder-%07d" : (i % 2 ? "entry-%07d.txt" : "ENTRY-%07d.txt"),
                (i * 7919) % 10000019);
  return name;
}

std::string folderFor(int entries) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string folder = (base / ("qv-bench-filedialog-" + std::to_string(entries))).string();
  const std::string done = folder + "/.complete";
  if (::access(done.c_str(), F_OK) == 0) {
    return folder;
  }
  std::printf("making %d entries in %s (once) ...\n", entries, folder.c_str());
  std::fflush(stdout);
  std::filesystem::create_directories(folder);
  for (int i = 0; i < entries; ++i) {
    bool isDirectory = false;
    const std::string path = folder + "/" + nameOf(i, isDirectory);
    if (isDirectory) {
      ::mkdir(path.c_str(), 0755);
    } else {
      const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
      }
      ::close(fd);
    }
  }
  const int fd = ::open(done.c_str(), O_CREAT | O_WRONLY, 0644);
  ::close(fd);
  return folder;
}

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void typeInto(FileChoiceList& list, const std::string& text) {
  for (char c : text) {
    Event e;
    e.what = KeyPress;
    e.keyCode = static_cast<uint16_t>(static_cast<uint8_t>(c));
    list.onEvent(e);
  }
}

void benchFolder(int entries) {
  const std::string folder = folderFor(entries);
  std::printf("== %d entries\n", entries);

  // The floor: the host's listing alone, names and kinds, nothing kept.
  auto start = Clock::now();
  DirectoryReader reader(folder);
  int seen = 0;
  while (reader.next()) {
    seen += reader.kind() == EntryKind::Directory ? 1 : 0;
  }
  std::printf("  host listing alone:     %8.3f s (%d folders)\n", secondsSince(start), seen);

  ScrollBar bar(Rect(3, 14, 34, 15));
  FileChoiceList list(Rect(3, 6, 34, 14), &bar);
  const long before = peakKilobytes();
  start = Clock::now();
  list.readDirectory(folder + "/*.*");
  const double listed = secondsSince(start);
  const FileEntryCollection* all = list.entries();
  const size_t held = all != nullptr ? all->heldBytes() : 0;
  std::printf("  list read and sorted:   %8.3f s  (%d entries; the list holds %zu KiB, %zu bytes "
              "an entry; peak memory +%ld KiB)\n",
              listed, list.range, held / 1024, list.range > 0 ? held / list.range : 0,
              peakKilobytes() - before);

  start = Clock::now();
  list.readDirectory(folder + "/*5.txt");
  std::printf("  wildcard *5.txt:        %8.3f s  (%d entries)\n", secondsSince(start), list.range);
  list.readDirectory(folder + "/*.*");

  // Typing a name: each key is one search of the sorted list.
  const std::vector<std::string> typed = {"entry-0999", "ENTRY-00000", "zzz", "Folder-0"};
  start = Clock::now();
  int keys = 0;
  for (int round = 0; round < 100; ++round) {
    for (const std::string& t : typed) {
      list.focusItem(0);
      typeInto(list, t);
      keys += static_cast<int>(t.size());
    }
  }
  std::printf("  incremental search:     %8.3f us a key (%d keys)\n",
              secondsSince(start) * 1e6 / keys, keys);

  // Moving the focus reads that entry's details.
  start = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    list.focusItem((i * 7919) % list.range);
  }
  std::printf("  focus with details:     %8.3f us an entry\n", secondsSince(start) * 1e6 / 1000);
  list.newList(nullptr);

  // The same names sorted, without the listing.
  std::vector<FileEntry> named;
  for (int i = 0; i < entries; ++i) {
    bool isDirectory = false;
    named.push_back(
        makeFileEntry(nameOf(i, isDirectory), isDirectory ? FaDirectory : FaArchive, 0, 0, 0));
  }
  FileEntryCollection sorted(0, 5);
  start = Clock::now();
  sorted.adopt(std::move(named));
  std::printf("  sorting alone:          %8.3f s\n", secondsSince(start));

  ScrollBar treeBar(Rect(32, 6, 33, 16));
  DirectoryTree tree(Rect(3, 6, 32, 16), &treeBar);
  start = Clock::now();
  tree.newDirectory(folder);
  std::printf("  change-directory tree:  %8.3f s  (%d lines)\n", secondsSince(start), tree.range);
  tree.newList(nullptr);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) {
    sizes = {100000, 1000000};
  }
  for (int n : sizes) {
    benchFolder(n);
  }
  return 0;
}
