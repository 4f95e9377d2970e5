// The host's file services: the only place above the terminal code that calls
// POSIX file APIs. Paths are the host's own; every failure is reported as an
// errno value and nothing here prints or ends the program.
//
// A failure with EIO, EROFS, ENOMEDIUM or ENXIO is a critical error: the hook
// set by the system error handler is asked first, and the operation is retried
// for as long as the hook answers 0. Interrupted calls (EINTR) are retried
// without asking anybody.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// Asked when a file operation fails with a critical error. Answers 0 to retry the
// operation, anything else to let it fail with `errnoValue`.
using CriticalErrorHook = int (*)(int errnoValue);

// Installs `hook` (none removes it: critical errors then fail at once). Answers the
// hook that was installed before.
CriticalErrorHook setCriticalErrorHook(CriticalErrorHook hook);
CriticalErrorHook criticalErrorHook();
// Whether `errnoValue` is one of the errors that go through the hook.
bool isCriticalError(int errnoValue);

// The calls of the writing side, as a fault hook sees them.
enum class FileCall : uint8_t { Create, Write, Sync, Close, Rename, Remove };

// A test seam: asked before each writing call (creating, writing, syncing, closing,
// renaming, removing) is made. Answers 0 to make the call, or an errno value the
// call then fails with, exactly as if the OS had answered it (a critical one goes
// to the critical-error hook). The hook may also end the process there.
using FileFaultHook = int (*)(FileCall call);
// Installs `hook` (none removes it); answers the hook installed before.
FileFaultHook setFileFaultHook(FileFaultHook hook);

// How a file is opened. The values are the open requests of the stream layer's
// mode word: the high byte creates or opens, the low byte is the access.
enum class OpenMode : uint16_t {
  Create = 0x3C00,    // create or empty the file, read and write
  ReadOnly = 0x3D00,  // an existing file, reading only
  WriteOnly = 0x3D01, // an existing file, writing only
  ReadWrite = 0x3D02, // an existing file, reading and writing
};

// An open file descriptor, closed when the object goes away. Move-only.
// Every operation answers 0 or the errno value of the failure.
class HostFile {
public:
  HostFile() = default;
  ~HostFile();
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Opens `path` in `mode`, closing what was open before. A mode value that is none
  // of the known ones answers EINVAL. ReadOnly opens only a regular file, without
  // ever waiting: a directory answers EISDIR, anything else that is not a regular
  // file (a FIFO, a device, a socket) EINVAL.
  int open(const std::string& path, OpenMode mode);
  bool isOpen() const { return descriptor_ >= 0; }
  // Closes the file; answers the close error (the descriptor is gone either way).
  int close();

  // Reads up to `count` bytes; `got` is what arrived (0 at the end of the file).
  // Short reads from the OS are continued until `count` bytes or the end.
  int read(void* buffer, size_t count, size_t& got);
  // Writes `count` bytes; `written` is what the OS took.
  int write(const void* buffer, size_t count, size_t& written);
  // Moves to `offset` from the start; `result` is the new position.
  int seek(int64_t offset, int64_t& result);
  // Moves by `delta` from the current position; `result` is the new position.
  int seekBy(int64_t delta, int64_t& result);
  int position(int64_t& result);
  // The file's size, read without moving the position.
  int size(int64_t& result);
  // Cuts the file at the current position.
  int truncate();

  // Creates `path`, which must not exist yet (a link at the name is not followed),
  // for reading and writing: with exactly `permissions` when given (the umask only
  // narrows them at creation, so the file is never open to more users than it ends
  // up with, not even for a moment), else as 0666 narrowed by the umask. EEXIST
  // when something holds the name.
  int createNew(const std::string& path, std::optional<unsigned> permissions);
  // Opens the existing `path` for writing from its start without emptying it.
  int openForOverwrite(const std::string& path);
  // Gives `owner` and `group` to the file; 0 or errno.
  int changeOwner(unsigned owner, unsigned group);
  // Waits until the file's data is on the disk (fsync).
  int sync();

private:
  int descriptor_ = -1;
};

// What `statFile` reports.
struct FileInfo {
  int64_t size = 0;
  int64_t modifiedTime = 0; // seconds since the epoch
  bool isDirectory = false;
  bool isRegular = false;
  bool writable = false; // the owner's write permission
  // The setuid, setgid and sticky bits and the 0777 bits.
  unsigned permissions = 0;
  unsigned owner = 0;
  unsigned group = 0;
};

// Removes the file at `path`; 0 or errno.
int removeFile(const std::string& path);
// Renames `from` to `to`, replacing `to`; 0 or errno.
int renameFile(const std::string& from, const std::string& to);
// Whether something exists at `path` (following symbolic links).
bool fileExists(const std::string& path);
// Fills `info` for `path` (following symbolic links); 0 or errno.
int statFile(const std::string& path, FileInfo& info);
// Waits until the entries of folder `path` ("" is the current one) are on the
// disk, so that a rename done in it survives a crash; 0 or errno.
int syncDirectory(const std::string& path);

} // namespace qv
