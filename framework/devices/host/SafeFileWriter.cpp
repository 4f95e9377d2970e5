// The safe replacement of a file. The order of the steps is what keeps the old
// contents: nothing touches the name until the new file is wholly on the disk.
#include <quillview/devices/host/SafeFileWriter.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include <quillview/devices/host/HostDirectory.h>
#include <quillview/devices/host/HostProcess.h>

namespace qv {

namespace {

constexpr const char* TemporarySuffix = ".qvsave";

// Refusals that another way of writing may get past; a read-only or failing disk
// (EROFS, EIO) refuses every way alike.
bool refusal(int failure) { return failure == EACCES || failure == EPERM; }

// Copies what is left of `from` to `to`; 0 or errno.
int copyContents(HostFile& from, HostFile& to) {
  std::vector<unsigned char> chunk(16384);
  for (;;) {
    size_t got = 0;
    int failure = from.read(chunk.data(), chunk.size(), got);
    if (failure != 0 || got == 0) {
      return failure;
    }
    size_t written = 0;
    failure = to.write(chunk.data(), got, written);
    if (failure == 0 && written != got) {
      failure = ENOSPC;
    }
    if (failure != 0) {
      return failure;
    }
  }
}

// Syncs and closes `file`; the first failure of the two.
int syncAndClose(HostFile& file) {
  const int syncFailure = file.sync();
  const int closeFailure = file.close();
  return syncFailure != 0 ? syncFailure : closeFailure;
}

bool processIsGone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace

SafeFileWriter::SafeFileWriter(const std::string& target) : SafeFileWriter(target, Options{}) {}

SafeFileWriter::SafeFileWriter(const std::string& target, Options options)
    : target_(target), options_(std::move(options)) {
  const std::string physical = physicalPath(target);
  if (!physical.empty()) {
    target_ = physical;
  }
}

SafeFileWriter::~SafeFileWriter() { removeTemporary(); }

std::string SafeFileWriter::temporaryNameFor(const std::string& target, int pid) {
  return directoryPart(target) + "." + namePart(target) + "." + std::to_string(pid) +
         TemporarySuffix;
}

void SafeFileWriter::removeStaleTemporaries(const std::string& target) {
  const std::string folder = directoryPart(target);
  const std::string prefix = "." + namePart(target) + ".";
  const std::string suffix = TemporarySuffix;
  std::vector<DirectoryEntry> entries;
  readDirectory(folder.empty() ? std::string(".") : folder, entries);
  for (const DirectoryEntry& entry : entries) {
    const std::string& name = entry.name;
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    const int pid = std::stoi(digits);
    const std::string path = folder + name;
    struct stat info {};
    if (pid <= 0 || pid == processId() || !processIsGone(pid) ||
        ::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
      continue;
    }
    ::unlink(path.c_str());
  }
}

int SafeFileWriter::open(HostFile& file) {
  file.close();
  removeTemporary();
  inPlace_ = false;
  FileInfo info;
  exists_ = statFile(target_, info) == 0;
  special_ = exists_ && !info.isRegular;
  if (special_) {
    // A device (or a folder, which then fails to open) is never replaced by a file:
    // it is written as it is.
    inPlace_ = true;
    return file.openForOverwrite(target_);
  }
  std::optional<unsigned> permissions = options_.permissions;
  if (exists_ && !permissions.has_value()) {
    permissions = info.permissions & 0777;
  }
  temporary_ = temporaryNameFor(target_, processId());
  int failure = file.createNew(temporary_, permissions);
  if (failure == EEXIST) {
    // Only this process writes names with its id: what holds it is a leftover of
    // an earlier failure, or something planted there, never to be written through.
    removeFile(temporary_);
    failure = file.createNew(temporary_, permissions);
  }
  if (failure != 0) {
    if (options_.inPlaceFallback && exists_ && refusal(failure)) {
      return openInPlace(file);
    }
    return failure;
  }
  temporaryMade_ = true;
  if (exists_ && (info.owner != ::geteuid() || info.group != ::getegid()) &&
      file.changeOwner(info.owner, info.group) != 0 && options_.inPlaceFallback) {
    // Another user's file: a new file of ours in its place would take it from them.
    file.close();
    removeTemporary();
    return openInPlace(file);
  }
  return 0;
}

int SafeFileWriter::openInPlace(HostFile& file) {
  inPlace_ = true;
  makeBackup();
  return file.openForOverwrite(target_);
}

int SafeFileWriter::writeWhole(const std::string& target, std::string_view bytes) {
  SafeFileWriter writer(target);
  HostFile file;
  int rc = writer.open(file);
  if (rc != 0) {
    return rc;
  }
  size_t written = 0;
  rc = file.write(bytes.data(), bytes.size(), written);
  if (rc == 0 && written != bytes.size()) {
    rc = ENOSPC;
  }
  if (rc != 0) {
    writer.discard(file);
    return rc;
  }
  return writer.commit(file);
}

int SafeFileWriter::commit(HostFile& file) {
  if (!file.isOpen()) {
    return EBADF;
  }
  if (special_) {
    // Devices have no length to cut, and many cannot sync.
    const int syncFailure = file.sync();
    const int closing = file.close();
    return syncFailure != 0 && syncFailure != EINVAL ? syncFailure : closing;
  }
  if (inPlace_) {
    int failure = file.truncate();
    const int closing = syncAndClose(file);
    return failure != 0 ? failure : closing;
  }
  const int failure = syncAndClose(file);
  if (failure != 0) {
    removeTemporary();
    return failure;
  }
  makeBackup();
  const int renameFailure = renameFile(temporary_, target_);
  if (renameFailure != 0) {
    if (options_.inPlaceFallback && exists_ && refusal(renameFailure)) {
      return overwriteFromTemporary();
    }
    removeTemporary();
    return renameFailure;
  }
  temporaryMade_ = false;
  const int syncFailure = syncDirectory(directoryPart(target_));
  removeStaleTemporaries(target_);
  if (!options_.backup.empty()) {
    removeStaleTemporaries(options_.backup);
  }
  return syncFailure;
}

int SafeFileWriter::overwriteFromTemporary() {
  inPlace_ = true;
  HostFile from;
  HostFile to;
  int failure = from.open(temporary_, OpenMode::ReadOnly);
  if (failure == 0) {
    failure = to.openForOverwrite(target_);
  }
  if (failure == 0) {
    failure = copyContents(from, to);
  }
  if (failure == 0) {
    failure = to.truncate();
  }
  if (to.isOpen()) {
    const int closing = syncAndClose(to);
    failure = failure != 0 ? failure : closing;
  }
  from.close();
  removeTemporary();
  return failure;
}

void SafeFileWriter::discard(HostFile& file) {
  file.close();
  removeTemporary();
}

void SafeFileWriter::makeBackup() {
  if (!exists_ || special_ || options_.backup.empty() || options_.backup == target_) {
    return;
  }
  HostFile from;
  FileInfo info;
  if (statFile(target_, info) != 0 || from.open(target_, OpenMode::ReadOnly) != 0) {
    return;
  }
  // The copy is no more open to others than the file it copies.
  Options copy;
  copy.permissions = info.permissions & 0777;
  SafeFileWriter backup(options_.backup, copy);
  HostFile to;
  if (backup.open(to) == 0 && copyContents(from, to) == 0) {
    backup.commit(to);
  } else {
    backup.discard(to);
  }
}

void SafeFileWriter::removeTemporary() {
  if (temporaryMade_) {
    temporaryMade_ = false;
    removeFile(temporary_);
  }
}

} // namespace qv
