// The text a file viewer shows: the file's bytes held once, in one buffer the
// size of the file, and an index of the line starts. The file is read from its
// start only as far as it is asked for (the first screen first, the rest in
// steps or at once for the end), so a huge file shows at once.
//
// A line ends at a carriage return, a line feed, or the pair CR LF. A code 26
// as the file's last byte is the old end-of-file mark and is not shown; one
// anywhere else is text. Memory comes through allocateOrNone: when the buffer
// or the index cannot have what the file needs, the text ends where memory did
// and `notice` says what was cut; it never ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quillview/devices/host/HostFiles.h>

namespace qv {

class FileViewerText {
public:
  FileViewerText() = default;
  ~FileViewerText();
  FileViewerText(const FileViewerText&) = delete;
  FileViewerText& operator=(const FileViewerText&) = delete;

  // Opens `name` (plain files only: a device or pipe may never end) and reads its
  // start; false, with nothing held, when it cannot be opened.
  bool open(const std::string& name);
  // Lets go of the file, the text and the index.
  void clear();

  // Reads until line `n` (0-based) is complete or the text ends.
  void readThroughLine(int64_t n);
  // Reads the whole text.
  void readAll();
  // Reads about `bytes` more; answers whether anything is left to read.
  bool readStep(size_t bytes);
  // The last `count` lines (fewer in a shorter text), read from the file's end
  // without reading what lies before them, into `lines` (views of the text).
  // False, with nothing read, when that cannot be done: the text is read whole
  // or cut, or its last lines are too long to find from the end.
  bool readLastLines(int count, std::vector<std::string_view>& lines);
  // Whether the whole text has been read (or reading stopped for good).
  bool complete() const { return complete_; }

  // The lines read so far (all of them once complete).
  int64_t lineCount() const;
  // Line `n` without its line end; empty beyond the lines read.
  std::string_view line(int64_t n) const;
  // The length in bytes of the longest line read so far.
  int64_t longestLine() const { return longest_; }
  // The file's size in bytes.
  int64_t fileSize() const { return fileSize_; }
  // What was cut and why, once reading stopped early; empty otherwise.
  const std::string& notice() const { return notice_; }

  // Lines in one block of the index.
  static constexpr size_t IndexBlockLines = size_t{1} << 14;

private:
  bool readMore(size_t bytes);
  void indexTo(size_t end);
  bool addLineStart(size_t start);
  void finish();
  void stop(const std::string& why);
  int64_t lineStart(int64_t n) const;

  HostFile file_;
  char* data_ = nullptr;
  size_t capacity_ = 0; // bytes the buffer holds
  size_t read_ = 0;     // bytes read into it
  size_t textEnd_ = 0;  // bytes that are text (the end mark not counted)
  size_t scanned_ = 0;  // bytes whose line ends are in the index
  int64_t fileSize_ = 0;
  int64_t longest_ = 0;
  // Line starts in blocks of IndexBlockLines offsets, each from allocateOrNone.
  std::vector<uint64_t*> index_;
  int64_t starts_ = 0;
  bool complete_ = true;
  std::string notice_;
};

} // namespace qv
