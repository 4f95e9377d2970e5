// rezdump FILE: lists the resource block a file carries (behind an executable
// image or at its start): where it is, its size, and for each key in index
// order the record's position, size and type id. A damaged or missing block is
// reported in one line on standard error, with exit code 1; rezdump never loads
// the objects themselves, so it needs no registered classes.
#include <quillview/objects/FileStream.h>
#include <quillview/objects/ResourceFile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

using namespace qv;

namespace {

std::string describe(const Stream& s) {
  switch (s.status) {
  case StreamOpenError:
    // Only a regular file opens for reading; anything else is refused with EINVAL.
    return std::string("cannot open: ") +
           (s.errorInfo == EINVAL ? "not a regular file" : std::strerror(s.errorInfo));
  case StreamAccessError: return std::string("read error: ") + std::strerror(s.errorInfo);
  case StreamReadShort: return "damaged resource block: the file ends inside it";
  case StreamInvalidData:
    return "damaged resource block: impossible value " + std::to_string(s.errorInfo);
  default: return "stream error " + std::to_string(s.status);
  }
}

// A key as shown: control bytes and bytes above 0x7E become \xNN, so a key from a
// hostile file cannot drive the terminal.
std::string shown(const std::string& key) {
  std::string out;
  char escape[8];
  for (unsigned char c : key) {
    if (c < 0x20 || c > 0x7E || c == '\\') {
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int fail(const char* file, const std::string& message) {
  std::fprintf(stderr, "rezdump: %s: %s\n", file, message.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: rezdump FILE\n");
    return 2;
  }
  const char* file = argv[1];
  auto* stream = new BufferedFileStream(file, OpenForReading, 4096);
  auto* rf = new ResourceFile(stream);
  auto finish = [&](int code) {
    rf->modified = false; // a listing never writes
    rf->destroy();
    return code;
  };
  if (!stream->ok()) {
    return finish(fail(file, describe(*stream)));
  }
  const int64_t fileSize = stream->size();
  stream->seek(rf->basePos);
  char magic[4] = {};
  stream->read(magic, 4);
  const uint32_t blockSize = stream->readU32();
  if (!stream->ok() || std::memcmp(magic, "FBPR", 4) != 0) {
    return finish(fail(file, "no resource block found"));
  }
  const int64_t blockEnd = static_cast<int64_t>(rf->basePos) + 8 + blockSize;
  if (blockEnd > fileSize) {
    return finish(fail(file, "damaged resource block: it claims " +
                                 std::to_string(blockSize + 8ull) + " bytes, the file holds " +
                                 std::to_string(fileSize - rf->basePos)));
  }
  // Every record must lie between the header and the index.
  for (int16_t i = 0; i < rf->count(); ++i) {
    const ResourceEntry* e = rf->index.entryAt(i);
    if (e->pos < 12 || e->size < 2 || static_cast<int64_t>(e->pos) + e->size > rf->indexPos) {
      return finish(fail(file, "damaged resource block: record \"" + shown(e->key) +
                                   "\" lies outside the records"));
    }
  }
  std::printf("block at %d, %u bytes, index at %d, %d resources\n", rf->basePos,
              static_cast<unsigned>(blockSize + 8), rf->indexPos, rf->count());
  std::printf("%-32s %10s %10s %7s\n", "key", "position", "size", "type");
  for (int16_t i = 0; i < rf->count(); ++i) {
    const ResourceEntry* e = rf->index.entryAt(i);
    stream->seek(rf->basePos + e->pos);
    const uint16_t typeId = stream->readU16();
    std::printf("%-32s %10d %10d %7u\n", shown(e->key).c_str(), e->pos, e->size, typeId);
  }
  if (!stream->ok()) {
    return finish(fail(file, describe(*stream)));
  }
  return finish(0);
}
