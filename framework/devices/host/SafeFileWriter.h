// Writing a file so that its name holds the old contents or the new ones, whole,
// whatever fails and wherever the program is killed: the new contents go to a
// temporary file beside it (made with the file's final permissions), which is
// synced and closed, every step checked, before it is renamed over the name;
// the folder is synced after the rename. A backup copy of the old file, when
// asked for, is itself written this way before the old file is replaced.
//
// The temporary's name carries the writing process's id, so that the leftovers
// of a killed process can be told from the files of one still running: they are
// removed by the next save of the same file, and only when their process is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <quillview/devices/host/HostFiles.h>

namespace qv {

class SafeFileWriter {
public:
  struct Options {
    // Where a copy of the old file goes before it is replaced; "" for none. A
    // backup that cannot be made never stops the save.
    std::string backup;
    // When the folder refuses a new file, or the new file cannot take the old one's
    // place (another user's file in a sticky folder), the file itself is written
    // from its start and cut to its new length. That is the one way such a file can
    // be saved at all; a failure in the middle of it leaves the file partly written,
    // so the caller keeps the text until a save succeeds.
    bool inPlaceFallback = false;
    // The new file's permissions; by default the old file's (for a new file, 0666
    // narrowed by the umask).
    std::optional<unsigned> permissions;
  };

  // Prepares to replace `target`; through a symbolic link, the file it leads to.
  // Only a regular file (or none) is replaced: a device is written as it stands.
  explicit SafeFileWriter(const std::string& target);
  SafeFileWriter(const std::string& target, Options options);
  // A writer that was never committed removes its temporary file.
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Opens `file` on the temporary file (or, falling back, on the file itself) for
  // the new contents, written from position 0. Answers 0 or the errno of the create.
  int open(HostFile& file);
  // Makes what was written into `file` the file's contents: sync and close, the
  // backup, the rename, the folder's sync. Any failure before the rename removes
  // the temporary and leaves the old file as it was. Answers 0 or the errno of
  // the first step that failed (a failing sync of the folder is reported too,
  // though the new contents already hold the name).
  int commit(HostFile& file);
  // Closes `file` and removes the temporary file; the old file stays as it was.
  void discard(HostFile& file);
  // Replaces `target`'s contents with `bytes` in one go: open, write, commit (or
  // discard on a failed write). Answers 0 or the errno of the step that failed; a
  // short write is ENOSPC.
  static int writeWhole(const std::string& target, std::string_view bytes);

  // The file replaced (links resolved).
  const std::string& target() const { return target_; }
  // Whether the file itself is being written (the fallback).
  bool inPlace() const { return inPlace_; }

  // The temporary file's name for `target` in process `pid`: beside it, hidden,
  // ".NAME.PID.qvsave".
  static std::string temporaryNameFor(const std::string& target, int pid);
  // Removes the temporary files of `target` that belong to this user and were left
  // by processes no longer running. Failures are ignored.
  static void removeStaleTemporaries(const std::string& target);

private:
  int openInPlace(HostFile& file);
  // Rewrites the file from the synced temporary when the rename was refused.
  int overwriteFromTemporary();
  void makeBackup();
  void removeTemporary();

  std::string target_;
  Options options_;
  std::string temporary_;
  bool exists_ = false;        // the file was there when the writer opened
  bool special_ = false;       // and is no regular file (a device), written as it is
  bool temporaryMade_ = false; // a temporary file of ours is on the disk
  bool inPlace_ = false;
};

} // namespace qv
