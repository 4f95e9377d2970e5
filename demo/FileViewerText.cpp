/*
 * Reads a text file piece by piece into one buffer and records where its lines start, so lines can
 * be handed out before the rest is read. open sizes the buffer and reads the first piece; readMore
 * then appends at read_, and indexTo scans on from scanned_ and adds line starts. Reading ends in
 * finish, or in stop when something was cut; both set complete_ and close the file. Until then the
 * last recorded start belongs to a line whose end is not known yet. The views handed out point
 * into the buffer, so they die with clear.
 */
#include "FileViewerText.h"

#include <algorithm>
#include <cstring>

#include <quillview/devices/MemoryPool.h>

namespace qv {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char EndOfFileMark = 26;
// Enough for the first screens of any ordinary file.
constexpr size_t FirstReadBytes = size_t{64} << 10;
// What reading up to a line asks for at a time.
constexpr size_t ReadAheadBytes = size_t{1} << 20;
// What a look at the file's end reads first, and at most.
constexpr size_t TailReadBytes = size_t{64} << 10;
constexpr size_t MaxTailReadBytes = size_t{4} << 20;
// The smallest buffer worth trying when the whole file does not fit.
constexpr size_t SmallestBuffer = size_t{64} << 10;
constexpr size_t IndexBlockBytes = FileViewerText::IndexBlockLines * sizeof(uint64_t);

// Answers end, not null, for a missing byte, so that two results can be compared with std::min. An
// empty range is answered first because data_ may still be null.
const char* findByte(const char* from, const char* end, char c) {
  if (from == end) {
    return end;
  }
  const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
  return at != nullptr ? static_cast<const char*>(at) : end;
}

} // namespace

FileViewerText::~FileViewerText() { clear(); }

void FileViewerText::clear() {
  file_.close();
  for (uint64_t* block : index_) {
    freeMemory(block, IndexBlockBytes);
  }
  index_.clear();
  if (data_ != nullptr) {
    freeMemory(data_, capacity_);
  }
  data_ = nullptr;
  capacity_ = read_ = textEnd_ = scanned_ = 0;
  fileSize_ = longest_ = starts_ = 0;
  complete_ = true;
  notice_.clear();
}

bool FileViewerText::open(const std::string& name) {
  clear();
  FileInfo info;
  if (statFile(name, info) != 0 || !info.isRegular || file_.open(name, OpenMode::ReadOnly) != 0) {
    file_.close();
    return false;
  }
  int64_t size = 0;
  if (file_.size(size) != 0 || size < 0) {
    size = info.size;
  }
  fileSize_ = size;
  textEnd_ = static_cast<size_t>(size);
  if (size > 0) {
    char last = 0;
    int64_t at = 0;
    size_t got = 0;
    if (file_.seek(size - 1, at) == 0 && file_.read(&last, 1, got) == 0 && got == 1 &&
        last == EndOfFileMark) {
      --textEnd_;
    }
    // Looking at the last byte moved the file position; readMore reads from wherever the file
    // stands, so it must be back at 0.
    file_.seek(0, at);
  }
  complete_ = false;
  // The index's first block before the text: a text without an index shows nothing.
  if (!addLineStart(0)) {
    textEnd_ = 0;
    stop("Not enough memory to show this file.");
    return true;
  }
  if (textEnd_ > 0) {
    size_t want = textEnd_;
    // Halves the request until memory is found: a text of 1 MiB is tried with 1024, 512, 256, 128
    // and 64 KiB. A text of 64 KiB or less is tried once, at its full size.
    while (data_ == nullptr && want >= std::min(textEnd_, SmallestBuffer)) {
      data_ = static_cast<char*>(allocateOrNone(want));
      if (data_ == nullptr) {
        want /= 2;
      }
    }
    capacity_ = data_ != nullptr ? want : 0;
  }
  readMore(FirstReadBytes);
  return true;
}

int64_t FileViewerText::lineStart(int64_t n) const {
  const auto i = static_cast<size_t>(n);
  return static_cast<int64_t>(index_[i / IndexBlockLines][i % IndexBlockLines]);
}

bool FileViewerText::addLineStart(size_t start) {
  const auto i = static_cast<size_t>(starts_);
  if (i % IndexBlockLines == 0) {
    auto* block = static_cast<uint64_t*>(allocateOrNone(IndexBlockBytes));
    if (block == nullptr) {
      return false;
    }
    index_.push_back(block);
  }
  index_[i / IndexBlockLines][i % IndexBlockLines] = start;
  ++starts_;
  // A new start closes the line before it, measured without its line end: after "ab", CR, LF the
  // start is 4, end falls to 2 and the length is 2. The first start closes nothing, and open
  // records it while data_ is still null.
  if (starts_ > 1) {
    size_t end = start;
    if (end > 0 && data_[end - 1] == LineFeed) {
      --end;
    }
    if (end > 0 && data_[end - 1] == CarriageReturn) {
      --end;
    }
    longest_ = std::max(longest_, static_cast<int64_t>(end) - lineStart(starts_ - 2));
  }
  return true;
}

void FileViewerText::indexTo(size_t end) {
  const bool atTextEnd = end == textEnd_;
  const char* d = data_;
  const char* e = d + end;
  const char* p = d + scanned_;
  // The next carriage return is looked up once and kept until p passes it, so a text with only
  // line feeds is not searched to its end again for every line.
  const char* cr = findByte(p, e, CarriageReturn);
  while (p < e) {
    const char* lf = findByte(p, e, LineFeed);
    const char* lineEnd = std::min(cr, lf);
    if (lineEnd == e) {
      break;
    }
    const char* next = lineEnd + 1;
    if (lineEnd == cr) {
      if (next == e && !atTextEnd) {
        // The line feed that may follow is not read yet: look again next time.
        scanned_ = static_cast<size_t>(lineEnd - d);
        return;
      }
      if (next < e && *next == LineFeed) {
        ++next;
      }
    }
    if (!addLineStart(static_cast<size_t>(next - d))) {
      // No room for more of the index: the text ends with the last line it holds.
      textEnd_ = static_cast<size_t>(p - d);
      stop("Not enough memory to show more than " + std::to_string(starts_ - 1) + " lines.");
      return;
    }
    p = next;
    if (cr < p) {
      cr = findByte(p, e, CarriageReturn);
    }
  }
  scanned_ = end;
}

bool FileViewerText::readMore(size_t bytes) {
  if (complete_) {
    return false;
  }
  const size_t limit = std::min(capacity_, textEnd_);
  const size_t n = std::min(bytes, limit - read_);
  size_t got = 0;
  if (n > 0) {
    const int error = file_.read(data_ + read_, n, got);
    read_ += got;
    if (error != 0) {
      textEnd_ = read_;
      indexTo(read_);
      stop("A read error stopped the text after " + std::to_string(read_) + " bytes.");
      return false;
    }
    if (got < n) {
      textEnd_ = read_; // the file became shorter while it was read
    }
  }
  indexTo(std::min(read_, textEnd_));
  if (!complete_ && read_ >= std::min(capacity_, textEnd_)) {
    finish();
  }
  return !complete_;
}

void FileViewerText::finish() {
  // The buffer is full before the text ends. Moving textEnd_ back first lets indexTo accept a
  // carriage return as the last byte, which it held back while more might follow. indexTo can
  // itself stop the text, so complete_ is looked at again.
  if (capacity_ < textEnd_) {
    const size_t all = textEnd_;
    textEnd_ = read_;
    indexTo(textEnd_);
    if (complete_) {
      return;
    }
    stop("Not enough memory: only the first " + std::to_string(textEnd_) + " of " +
         std::to_string(all) + " bytes are shown.");
    return;
  }
  complete_ = true;
  file_.close();
  const int64_t last = lineStart(starts_ - 1);
  longest_ = std::max(longest_, static_cast<int64_t>(textEnd_) - last);
}

void FileViewerText::stop(const std::string& why) {
  notice_ = why;
  complete_ = true;
  file_.close();
  // The last line has no start after it to be measured by, so its length is taken here. starts_ is
  // 0 when even the first index block could not be had.
  if (starts_ > 0) {
    const int64_t last = lineStart(starts_ - 1);
    longest_ = std::max(longest_, static_cast<int64_t>(textEnd_) - last);
  }
}

bool FileViewerText::readStep(size_t bytes) { return readMore(bytes); }

bool FileViewerText::readLastLines(int count, std::vector<std::string_view>& lines) {
  lines.clear();
  if (complete_ || capacity_ < textEnd_ || count <= 0) {
    return false;
  }
  for (size_t chunk = TailReadBytes; chunk <= MaxTailReadBytes; chunk *= 4) {
    if (textEnd_ - read_ <= chunk) {
      return false; // so little is left that reading it all is as quick
    }
    // The bytes go where they belong in the buffer: reading from the start later
    // puts the same bytes there again.
    const size_t from = textEnd_ - chunk;
    int64_t at = 0;
    size_t got = 0;
    const bool tailRead = file_.seek(static_cast<int64_t>(from), at) == 0 &&
                          file_.read(data_ + from, chunk, got) == 0 && got == chunk;
    // The file position goes back to read_ even when the tail could not be read, or the next
    // readMore would append the wrong bytes.
    if (file_.seek(static_cast<int64_t>(read_), at) != 0 || !tailRead) {
      return false;
    }
    const char* d = data_;
    size_t end = textEnd_;
    if (d[end - 1] == LineFeed) {
      --end;
    }
    if (end > from && d[end - 1] == CarriageReturn) {
      --end;
    }
    std::vector<std::string_view> found;
    // Lines are collected from the last one backwards and turned round on success. After each, end
    // steps over the line end before it, be it one byte or the pair CR LF.
    while (static_cast<int>(found.size()) < count) {
      size_t p = end;
      while (p > from && d[p - 1] != LineFeed && d[p - 1] != CarriageReturn) {
        --p;
      }
      if (p == from) {
        break; // the line may start before the part read: read more
      }
      found.emplace_back(d + p, end - p);
      end = p - 1;
      if (d[end] == LineFeed && end > from && d[end - 1] == CarriageReturn) {
        --end;
      }
    }
    if (static_cast<int>(found.size()) == count) {
      lines.assign(found.rbegin(), found.rend());
      return true;
    }
  }
  return false;
}

void FileViewerText::readThroughLine(int64_t n) {
  while (!complete_ && starts_ <= n + 1) {
    readMore(ReadAheadBytes);
  }
}

void FileViewerText::readAll() {
  while (!complete_) {
    readMore(std::max(capacity_ - read_, size_t{1}));
  }
}

int64_t FileViewerText::lineCount() const {
  if (starts_ == 0) {
    return 0;
  }
  if (!complete_) {
    return starts_ - 1;
  }
  // A last start before textEnd_ is a line without a line end: "a", LF, "b" has starts 0 and 2 and
  // textEnd_ 3, so 2 lines. With a final LF the starts are 0, 2 and 4, textEnd_ is 4, and the
  // count is still 2.
  return lineStart(starts_ - 1) < static_cast<int64_t>(textEnd_) ? starts_ : starts_ - 1;
}

std::string_view FileViewerText::line(int64_t n) const {
  if (n < 0 || n >= lineCount()) {
    return {};
  }
  const auto start = static_cast<size_t>(lineStart(n));
  size_t end = n + 1 < starts_ ? static_cast<size_t>(lineStart(n + 1)) : textEnd_;
  end = std::min(end, textEnd_);
  if (end > start && data_[end - 1] == LineFeed) {
    --end;
  }
  if (end > start && data_[end - 1] == CarriageReturn) {
    --end;
  }
  return {data_ + start, end - start};
}

} // namespace qv
