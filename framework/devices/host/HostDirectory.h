// The host's directory services: listing a directory, the current directory,
// the host's roots, and the host's rules for names and wildcards. The only place
// above the terminal code that calls POSIX directory APIs. Names travel as their
// own bytes (never re-encoded here); every failure is an errno value, nothing
// here prints or ends the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Attribute bits of a directory entry, as the file dialog stores them.
constexpr uint8_t FaReadOnly = 0x01;
constexpr uint8_t FaDirectory = 0x10;
constexpr uint8_t FaArchive = 0x20;

// What an entry is, symbolic links followed. Special: a FIFO, a socket, a
// device, or a link that leads nowhere (dangling or looping): nothing a program
// can open as a file and read to its end.
enum class EntryKind : uint8_t { File, Directory, Special };

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name; // the entry's own bytes
  EntryKind kind = EntryKind::File;
  uint8_t attribute = 0;
  uint16_t time = 0; // modification time (local): hour << 11 | minute << 5 | second / 2
  // Modification date (local): (year - 1980) << 9 | month << 5 | day; years before
  // 1980 as 1980.
  uint16_t date = 0;
  int64_t size = 0;
};

// The current directory (getcwd); "" on failure.
std::string currentDirectory();
// Makes `path` the current directory; answers 0 or errno.
int changeDirectory(const std::string& path);
// Whether `path` names a directory (following symbolic links).
bool directoryExists(const std::string& path);

// Reads a directory one entry at a time, in the order the host returns them,
// without building any list. An entry's kind comes from the directory itself
// where the file system tells it, so a large directory is read without one
// stat per entry; `details` asks for the rest when it is needed.
class DirectoryReader {
public:
  explicit DirectoryReader(const std::string& path);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // 0, or the errno of opening the directory or of its last read.
  int error() const { return error_; }
  // Moves to the next entry other than "." and ".."; false at the end or on a
  // read error (error() tells which).
  bool next();
  // The entry's own bytes.
  std::string_view name() const { return name_; }
  // What the entry is, links followed.
  EntryKind kind();
  // Fills `out` (name, kind, attribute, date, time, size; links followed).
  // False when the entry vanished since it was read.
  bool details(DirectoryEntry& out);

private:
  bool statEntry();

  struct State;
  std::unique_ptr<State> state_;
  int error_ = 0;
  std::string_view name_;
};

// Appends every entry of `path` except "." and ".." to `entries`, with their
// details. Symbolic links are followed (a link to a directory lists as a
// directory); a link that leads nowhere lists as Special, size 0. Answers 0 or
// the errno of opening or reading the directory (the entries read before a read
// error are kept); ENOMEM when the listing no longer fits in memory.
int readDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);
// The details of the entry at `path` (links followed), as a listing gives
// them; answers 0 or errno (a dangling link answers 0 with kind Special).
int entryDetails(const std::string& path, DirectoryEntry& out);

// Packs `secondsSinceEpoch` (local time) into the date and time words above.
void packDosDateTime(int64_t secondsSinceEpoch, uint16_t& date, uint16_t& time);

// Whether `name` is one name the host accepts: not empty, no NUL, no '/'.
bool isValidFileName(std::string_view name);
// Whether `path` is a path the host accepts: not empty, no NUL.
bool isValidPath(std::string_view path);
// Whether `name` holds a wildcard character ('*' or '?').
bool hasWildcards(std::string_view name);
// Whether `name` matches `pattern`: "*.*" matches every name, '*' any run of
// characters and '?' one character, case-sensitively as the host's names are.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// `path` made absolute against the current directory and cleaned of "." and ".."
// parts and doubled separators, without touching the file system. A directory
// keeps no trailing '/' except the root "/".
std::string absolutePath(const std::string& path);
// `path` with every symbolic link along it resolved (realpath): the file a
// write through the link reaches. "" when it cannot be resolved (it does not
// exist, or a link loops or dangles).
std::string physicalPath(const std::string& path);
// Gives `to` the permission bits of `from`; answers 0 or errno.
int copyPermissions(const std::string& from, const std::string& to);

// The part of `path` up to and including its last '/' ("" when there is none).
std::string directoryPart(const std::string& path);
// The part of `path` after its last '/'.
std::string namePart(const std::string& path);

// The host's roots: "/" first, then the mount points of block-device file
// systems listed in /proc/self/mounts that are directories, each once, in the
// order listed.
std::vector<std::string> hostRoots();
// The mount points named by a mounts table in the /proc/self/mounts format
// (octal escapes decoded), keeping those whose device is a block device.
// `isBlockDevice` decides that; it is a parameter so tables can be tested.
std::vector<std::string> mountPointsFrom(std::string_view table,
                                         bool (*isBlockDevice)(const std::string& device));

} // namespace qv
