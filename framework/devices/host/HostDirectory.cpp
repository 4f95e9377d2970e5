// POSIX directory services. A listing reads each entry's kind from the
// directory where the file system gives it and stats relative to the open
// directory (no path is rebuilt per entry), so a directory of a million entries
// lists in one pass; nothing here sorts or filters.
#include <quillview/devices/host/HostDirectory.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <quillview/devices/host/TextRule.h>

namespace qv {

namespace {

// Closes a directory stream when the listing ends, however it ends.
class OpenDirectory {
public:
  explicit OpenDirectory(const std::string& path) : handle_(::opendir(path.c_str())) {}
  ~OpenDirectory() {
    if (handle_ != nullptr) {
      ::closedir(handle_);
    }
  }
  // A copy would close the same stream twice.
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  DIR* get() const { return handle_; }

private:
  DIR* handle_;
};

// A directory is reported as such whatever its permissions. Otherwise the owner's write bit
// decides, not the caller's own access: mode 0444 gives FaReadOnly, 0644 gives FaArchive.
uint8_t attributeOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) {
    return FaDirectory;
  }
  return (info.st_mode & S_IWUSR) != 0 ? FaArchive : FaReadOnly;
}

EntryKind kindOf(const struct stat& info) {
  return S_ISDIR(info.st_mode)   ? EntryKind::Directory
         : S_ISREG(info.st_mode) ? EntryKind::File
                                 : EntryKind::Special;
}

void fillDetails(const struct stat& info, DirectoryEntry& out) {
  out.kind = kindOf(info);
  out.attribute = attributeOf(info);
  // A link's own st_size is the length of its target path, not of any content, so it counts as 0.
  out.size = S_ISLNK(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
  packDosDateTime(info.st_mtime, out.date, out.time);
}

// stat follows links, so a device named through a symbolic link is judged by the node it leads to.
bool isBlockDeviceOnHost(const std::string& device) {
  struct stat info {};
  return ::stat(device.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

// Decodes the \ooo escapes the kernel writes for blanks, tabs, newlines and
// backslashes in a mounts table field.
std::string decodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is copied as it stands. For \040 the value
    // is 0 * 64 + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      // \000 and values from \400 (256) up fit no character of a path, so their text stays
      // undecoded.
      if (value > 0 && value < 256) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

} // namespace

std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      return std::string(buffer.data());
    }
    // ERANGE means the buffer was too small and is worth a retry with twice the size. Any other
    // failure, or a buffer already at 1 MiB, gives an empty string.
    if (errno != ERANGE || buffer.size() >= (1u << 20)) {
      return std::string();
    }
    buffer.resize(buffer.size() * 2);
  }
}

int changeDirectory(const std::string& path) {
  // An embedded NUL would make c_str() end early and name a different directory, so such a path is
  // refused before the system call.
  if (!isValidPath(path)) {
    return ENOENT;
  }
  return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

bool directoryExists(const std::string& path) {
  struct stat info {};
  return isValidPath(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The open stream plus what is known of the current entry. `raw` belongs to the stream and holds
// only until the next readdir; `info` is meaningful only when `statted` is set and `statFailed` is
// not.
struct DirectoryReader::State {
  explicit State(const std::string& path) : directory(path) {}
  OpenDirectory directory;
  const dirent* raw = nullptr;
  struct stat info {};
  bool statted = false;
  bool statFailed = false;
};

DirectoryReader::DirectoryReader(const std::string& path) {
  if (!isValidPath(path)) {
    error_ = ENOENT;
    return;
  }
  errno = 0;
  state_ = std::make_unique<State>(path);
  if (state_->directory.get() == nullptr) {
    error_ = errno != 0 ? errno : EIO;
    // With no state left, next, kind and details all answer at once instead of using a null
    // stream.
    state_.reset();
  }
}

// Defined here because destroying the owned State needs its complete type.
DirectoryReader::~DirectoryReader() = default;

bool DirectoryReader::next() {
  if (state_ == nullptr) {
    return false;
  }
  for (;;) {
    // readdir answers null both at the end and on failure and leaves errno alone at the end, so
    // errno must be cleared first. error_ then becomes 0 for a finished listing.
    errno = 0;
    state_->raw = ::readdir(state_->directory.get());
    state_->statted = false;
    state_->statFailed = false;
    if (state_->raw == nullptr) {
      error_ = errno;
      name_ = {};
      return false;
    }
    name_ = state_->raw->d_name;
    if (name_ != "." && name_ != "..") {
      return true;
    }
  }
}

// Stats the current entry at most once, so kind and details share one system call; a failure is
// remembered too. Links are followed. Callers must first check that there is a current entry.
bool DirectoryReader::statEntry() {
  if (!state_->statted) {
    state_->statted = true;
    state_->statFailed =
        ::fstatat(::dirfd(state_->directory.get()), state_->raw->d_name, &state_->info, 0) != 0;
  }
  return !state_->statFailed;
}

EntryKind DirectoryReader::kind() {
  if (state_ == nullptr || state_->raw == nullptr) {
    return EntryKind::Special;
  }
  switch (state_->raw->d_type) {
  case DT_REG: return EntryKind::File;
  case DT_DIR: return EntryKind::Directory;
  case DT_FIFO:
  case DT_SOCK:
  case DT_CHR:
  case DT_BLK: return EntryKind::Special;
  default: break; // a link or a file system that does not say: ask
  }
  // A link whose target cannot be reached counts as Special.
  if (!statEntry()) {
    return EntryKind::Special;
  }
  return kindOf(state_->info);
}

bool DirectoryReader::details(DirectoryEntry& out) {
  if (state_ == nullptr || state_->raw == nullptr) {
    return false;
  }
  out.name.assign(name_);
  // The target could not be read, as with a dangling link, so the link's own record supplies the
  // date and attribute. The entry stays in the listing as Special with size 0.
  if (!statEntry()) {
    struct stat own {};
    if (::fstatat(::dirfd(state_->directory.get()), state_->raw->d_name, &own,
                  AT_SYMLINK_NOFOLLOW) != 0) {
      return false; // vanished between readdir and stat
    }
    fillDetails(own, out);
    out.kind = EntryKind::Special;
    out.size = 0;
    return true;
  }
  fillDetails(state_->info, out);
  return true;
}

// Appends to `entries` without clearing it. An entry whose details fail is skipped without an
// error, and entries read before a failure stay in place beside the returned errno.
int readDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  DirectoryReader reader(path);
  while (reader.next()) {
    DirectoryEntry entry;
    if (reader.details(entry)) {
      entries.push_back(std::move(entry));
    }
  }
  return reader.error();
}

int entryDetails(const std::string& path, DirectoryEntry& out) {
  if (!isValidPath(path)) {
    return ENOENT;
  }
  struct stat info {};
  out.name = namePart(path);
  if (::stat(path.c_str(), &info) == 0) {
    fillDetails(info, out);
    return 0;
  }
  // Saved because lstat may overwrite errno; the caller gets the reason the first stat failed.
  const int failure = errno;
  if (::lstat(path.c_str(), &info) != 0) {
    return failure;
  }
  fillDetails(info, out);
  out.kind = EntryKind::Special;
  out.size = 0;
  return 0;
}

// Packs local time into two 16-bit words: year since 1980, month and day as 7, 4 and 5 bits; hour,
// minute and half seconds as 5, 6 and 5. 15 March 2024 13:45:30 gives date 0x586F and time 0x6DAF.
void packDosDateTime(int64_t secondsSinceEpoch, uint16_t& date, uint16_t& time) {
  const time_t when = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  if (::localtime_r(&when, &local) == nullptr) {
    date = (1u << 5) | 1u; // 1 January 1980
    time = 0;
    return;
  }
  // Seven bits hold 0 to 127 years. Only the year is clamped, so June 1975 becomes June 1980.
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // tm_sec can be 60 in a leap second; the limit keeps the stored half seconds at 29 or less.
  time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                               (std::min(local.tm_sec, 59) / 2));
}

bool isValidFileName(std::string_view name) {
  return !name.empty() && name.find('\0') == std::string_view::npos &&
         name.find('/') == std::string_view::npos;
}

bool isValidPath(std::string_view path) {
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

bool hasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Compares bytes exactly, so case matters. A pattern ending in ".*" is first tried without that
// ending: "read.*" accepts "read" that way, while "read.me" needs the full match below.
bool matchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") {
    return true;
  }
  // A name without an extension matches a pattern ending in ".*", as "ab*.*"
  // matches "abc": the extension part asks for any extension, none included.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      matchesWildcard(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  // Iterative match with one backtrack point: linear in practice, never
  // exponential however many stars the pattern holds.
  size_t p = 0;
  size_t n = 0;
  size_t starAt = std::string_view::npos;
  size_t resumeAt = 0;
  // '?' takes one character as the user sees it (a cluster by the text rule),
  // and a star gives up whole characters, so a UTF-8 name is never cut inside one.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = text::nextBoundary(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing; resumeAt marks where its text would end.
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching restarts just after
      // it. With "a*c" and "abcc" the star grows to "b", then to "bc", so the final c meets the
      // end of the name.
      p = starAt + 1;
      n = resumeAt = text::nextBoundary(name, resumeAt);
    } else {
      return false;
    }
  }
  // The name is used up, and stars left over can stand for nothing.
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// Works on the text alone: links are not resolved and nothing need exist. "/a/./b/../c//" becomes
// "/a/c".
std::string absolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::string here = currentDirectory();
    if (here.empty()) {
      here = "/";
    }
    full = here + "/" + full;
  }
  std::vector<std::string_view> parts;
  // The parts are views into `full`, which must stay unchanged until the result is built.
  const std::string_view view(full);
  size_t start = 0;
  while (start <= view.size()) {
    size_t end = view.find('/', start);
    if (end == std::string_view::npos) {
      end = view.size();
    }
    const std::string_view part = view.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root has nothing to remove and stays at the root.
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? std::string("/") : out;
}

// Resolves links through the file system, so the path must exist; any failure gives an empty
// string.
std::string physicalPath(const std::string& path) {
  if (path.empty()) {
    return {};
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    return {};
  }
  std::string result(resolved);
  // realpath allocated this buffer with malloc, so it is released with free.
  std::free(resolved);
  return result;
}

int copyPermissions(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::stat(from.c_str(), &info) != 0) {
    return errno;
  }
  // The mask copies only the read, write and execute bits, leaving out set-user-ID, set-group-ID
  // and sticky.
  return ::chmod(to.c_str(), info.st_mode & 0777) == 0 ? 0 : errno;
}

// Keeps the final slash, so directoryPart plus namePart gives the path back: "/a/b" splits into
// "/a/" and "b", and "/a/" into "/a/" and an empty name.
std::string directoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string namePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes the table as text and the device test as a function, so it touches no file itself. A line
// starting "/dev/sda1 /media/my\040disk" yields "/media/my disk" if the test accepts the device.
std::vector<std::string> mountPointsFrom(std::string_view table,
                                         bool (*isBlockDevice)(const std::string& device)) {
  std::vector<std::string> points;
  size_t start = 0;
  while (start < table.size()) {
    size_t end = table.find('\n', start);
    if (end == std::string_view::npos) {
      end = table.size();
    }
    const std::string_view line = table.substr(start, end - start);
    start = end + 1;
    const size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) {
      continue;
    }
    const size_t secondBlank = line.find(' ', firstBlank + 1);
    const std::string_view pointField = line.substr(
        firstBlank + 1, secondBlank == std::string_view::npos ? std::string_view::npos
                                                              : secondBlank - firstBlank - 1);
    // Fields are cut at blanks before decoding, since a decoded \040 would otherwise look like a
    // separator.
    const std::string device = decodeMountField(line.substr(0, firstBlank));
    std::string point = decodeMountField(pointField);
    // Sources such as "proc" or "tmpfs" have no leading slash and drop out here, before the device
    // test, which comes last because it may cost a system call.
    if (device.empty() || device[0] != '/' || point.empty() || point[0] != '/' ||
        point.find('\0') != std::string::npos || !isBlockDevice(device)) {
      continue;
    }
    // A point mounted more than once is listed once, at its first position.
    if (std::find(points.begin(), points.end(), point) == points.end()) {
      points.push_back(std::move(point));
    }
  }
  return points;
}

// "/" is always present and first, even when the mounts table cannot be opened.
std::vector<std::string> hostRoots() {
  std::vector<std::string> roots{"/"};
  std::ifstream mounts("/proc/self/mounts");
  if (!mounts) {
    return roots;
  }
  // Read to the end of the stream, because files under /proc report a size of 0.
  const std::string table((std::istreambuf_iterator<char>(mounts)),
                          std::istreambuf_iterator<char>());
  for (std::string& point : mountPointsFrom(table, &isBlockDeviceOnHost)) {
    // A bind mount of a single file (a container's /etc/hosts) is no root.
    if (point != "/" && directoryExists(point)) {
      roots.push_back(std::move(point));
    }
  }
  return roots;
}

} // namespace qv
