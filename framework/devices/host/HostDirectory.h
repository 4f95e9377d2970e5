// The host's directory services: listing a directory, the current directory,
// the host's roots, and the host's rules for names and wildcards. The only place
// above the terminal code that calls POSIX directory APIs. Names travel as their
// own bytes (never re-encoded here); every failure is an errno value, nothing
// here prints or ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Attribute bits of a directory entry, as the file dialog stores them.
constexpr uint8_t FaReadOnly = 0x01;
constexpr uint8_t FaDirectory = 0x10;
constexpr uint8_t FaArchive = 0x20;

// One entry of a directory listing.
struct DirectoryEntry {
  std::string name; // the entry's own bytes
  uint8_t attribute = 0;
  uint16_t time = 0; // modification time, DOS time word (local time)
  uint16_t date = 0; // modification date, DOS date word; years before 1980 as 1980
  int64_t size = 0;
};

// The current directory (getcwd); "" on failure.
std::string currentDirectory();
// Makes `path` the current directory; answers 0 or errno.
int changeDirectory(const std::string& path);
// Whether `path` names a directory (following symbolic links).
bool directoryExists(const std::string& path);

// Appends every entry of `path` except "." and ".." to `entries`. Symbolic links
// are followed (a link to a directory lists as a directory); a dangling link is
// listed as a file of size 0. Answers 0 or the errno of opening or reading the
// directory (the entries read before a read error are kept); ENOMEM when the
// listing no longer fits in memory.
int readDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Packs `secondsSinceEpoch` (local time) into DOS date and time words.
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
