// Streams: stored forms of numbers, strings and object records against hand-written
// bytes, the sticky status, the registry, and the file streams' buffer behaviour.
#include "TestSupport.h"

#include "support/FifoWatchdog.h"
#include <quillview/devices/host/HostFiles.h>
#include <quillview/objects/FileStream.h>
#include <quillview/objects/MemoryStream.h>
#include <quillview/objects/TypeIds.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv::test {

namespace {

class StreamTest : public ::testing::Test {
protected:
  void SetUp() override { registerTestTypes(); }
};

TEST_F(StreamTest, NumbersStringsAndPointsHaveTheirLittleEndianForm) {
  MemoryStream s;
  s.writeU8(0xAB);
  s.writeI16(-2);
  s.writeU16(0x1234);
  s.writeI32(-3);
  s.writeU32(0x89ABCDEF);
  s.writeString("Hi");
  s.writeString("");
  s.writeRect(Rect(1, 2, 300, -1));
  // Negative numbers are two's complement, so -2 becomes FE FF. A string is a length byte and its
  // characters, which makes the empty string a single 00. The rectangle is four 16-bit values, a
  // before b, with 300 stored as 2C 01.
  const Bytes expected = hex("AB  FE FF  34 12  FD FF FF FF  EF CD AB 89  02 48 69  00"
                             "  01 00 02 00 2C 01 FF FF");
  EXPECT_EQ(toHex(s.bytes()), toHex(expected));

  MemoryStream r(expected);
  EXPECT_EQ(r.readU8(), 0xAB);
  EXPECT_EQ(r.readI16(), -2);
  EXPECT_EQ(r.readU16(), 0x1234);
  EXPECT_EQ(r.readI32(), -3);
  EXPECT_EQ(r.readU32(), 0x89ABCDEFu);
  EXPECT_EQ(r.readString(), "Hi");
  EXPECT_EQ(r.readString(), "");
  const Rect rect = r.readRect();
  EXPECT_EQ(rect.a, Point(1, 2));
  EXPECT_EQ(rect.b, Point(300, -1));
  EXPECT_EQ(r.status, StreamOk);
}

TEST_F(StreamTest, LongStringsAreStoredCutAt255) {
  MemoryStream s;
  s.writeString(std::string(300, 'x'));
  // The length is a single byte, so 255 characters are the most it can describe; with that byte
  // the record takes 256.
  ASSERT_EQ(s.bytes().size(), 256u);
  EXPECT_EQ(s.bytes()[0], 255);
  s.seek(0);
  EXPECT_EQ(s.readString(), std::string(255, 'x'));
}

TEST_F(StreamTest, ObjectRecordsAreTypeIdThenStoredForm) {
  MemoryStream s;
  Leaf leaf(7, "ab");
  s.writeObject(&leaf);
  s.writeObject(nullptr);
  // 31 75 is 0x7531, or 30001, the id of Leaf. Its number and its string follow, and a null object
  // is stored as the id 0 alone.
  EXPECT_EQ(toHex(s.bytes()), toHex(hex("31 75  07 00  02 61 62  00 00")));

  s.seek(0);
  BaseObject* back = s.readObject();
  auto* loaded = dynamic_cast<Leaf*>(back);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->number, 7);
  EXPECT_EQ(loaded->text, "ab");
  destroy(back);
  EXPECT_EQ(s.readObject(), nullptr);
  EXPECT_EQ(s.status, StreamOk);
}

TEST_F(StreamTest, AnUnregisteredClassWritesNothing) {
  // The class is local and unregistered, so the lookup fails before an id is written and the
  // stream stays empty.
  class Stranger : public BaseObject {};
  Stranger stranger;
  MemoryStream s;
  s.writeObject(&stranger);
  EXPECT_EQ(s.status, StreamUnregisteredClass);
  EXPECT_TRUE(s.bytes().empty());
}

TEST_F(StreamTest, AnUnknownTypeIdGivesNoneAndNamesTheId) {
  // 39 30 is 0x3039, or 12345, the id expected in errorInfo.
  MemoryStream s(hex("39 30 01 02"));
  EXPECT_EQ(s.readObject(), nullptr);
  EXPECT_EQ(s.status, StreamUnregisteredId);
  EXPECT_EQ(s.errorInfo, 12345);
}

TEST_F(StreamTest, ReadingPastTheEndGivesZerosFromThenOn) {
  MemoryStream s(hex("01 02 03"));
  // The nines show that a failed read overwrites the caller's buffer with zeros, including the
  // three bytes that were available.
  uint8_t four[4] = {9, 9, 9, 9};
  s.read(four, 4);
  EXPECT_EQ(s.status, StreamReadShort);
  EXPECT_EQ(s.errorInfo, 0);
  EXPECT_EQ(toHex(Bytes(four, four + 4)), "00 00 00 00 ");
  // Seeking does not clear the status, so the byte 01 at the start is not delivered any more and
  // the position is reported as -1.
  s.seek(0);
  EXPECT_EQ(s.readU8(), 0) << "status is sticky: later reads are zeros too";
  EXPECT_EQ(s.position(), -1);
}

TEST_F(StreamTest, TheFirstErrorStaysAndTheHookSeesEveryOne) {
  // Static, so that the lambda can reach it without a capture; it is set to 0 again in case the
  // test runs more than once in a process.
  static int calls = 0;
  calls = 0;
  streamErrorHook = [](Stream&) { ++calls; };
  MemoryStream s;
  s.error(StreamAccessError, 5);
  s.error(StreamReadShort, 0);
  // The hook is global, so it is taken out before later tests cause errors of their own.
  streamErrorHook = nullptr;
  EXPECT_EQ(s.status, StreamAccessError);
  EXPECT_EQ(s.errorInfo, 5);
  EXPECT_EQ(calls, 2);
}

TEST_F(StreamTest, APartlyReadObjectIsDestroyedNotReturned) {
  // A box holding a leaf whose string is cut short.
  MemoryStream s(hex("32 75  31 75 05 00  04 61 62"));
  EXPECT_EQ(s.readObject(), nullptr);
  EXPECT_EQ(s.status, StreamReadShort);
  EXPECT_EQ(Leaf::live, 0);
  EXPECT_EQ(Box::live, 0);
}

TEST_F(StreamTest, ObjectNestingHasALimit) {
  // Each 32 75 opens a Box whose content is the next record, and the closing 00 00 is a null
  // content. The bytes thus describe exactly `depth` boxes inside one another.
  auto nested = [](int depth) {
    Bytes bytes;
    for (int i = 0; i < depth; ++i) {
      bytes = bytes + hex("32 75");
    }
    return bytes + hex("00 00");
  };
  MemoryStream fine(nested(MaxObjectNesting));
  BaseObject* deep = fine.readObject();
  EXPECT_NE(deep, nullptr);
  EXPECT_EQ(fine.status, StreamOk);
  // Must come before the check of Box::live below, which would otherwise still count the boxes of
  // the accepted object.
  destroy(deep);

  MemoryStream tooDeep(nested(MaxObjectNesting + 1));
  EXPECT_EQ(tooDeep.readObject(), nullptr);
  EXPECT_EQ(tooDeep.status, StreamInvalidData);
  EXPECT_EQ(Box::live, 0);
  // The nesting counter is shared by the streams, so a refused load has to unwind it fully or
  // later loads would reach the limit too early.
  EXPECT_EQ(Stream::objectNesting(), 0);
}

TEST_F(StreamTest, CheckCountWeighsCountsAgainstTheStream) {
  struct Case {
    int64_t count, itemBytes, ceiling;
    bool accepted;
    int16_t status;
  };
  // The stream holds 4 bytes. Two items of 2 bytes just fit, while three need 6 and count as a
  // short read. With an item size of 0 the bytes prove nothing, so 101 is caught by the ceiling of
  // 100 alone.
  const Case cases[] = {
      {4, 1, 100, true, StreamOk},
      {2, 2, 100, true, StreamOk},
      {5, 1, 100, false, StreamReadShort},
      {3, 2, 100, false, StreamReadShort},
      {-1, 1, 100, false, StreamInvalidData},
      {101, 0, 100, false, StreamInvalidData},
  };
  for (const Case& c : cases) {
    // A new stream for each case, since a sticky error from one would spoil the next.
    MemoryStream s(hex("00 00 00 00"));
    EXPECT_EQ(s.checkCount(c.count, c.itemBytes, c.ceiling), c.accepted) << c.count;
    EXPECT_EQ(s.status, c.status) << c.count;
  }
}

using StreamDeathTest = StreamTest;

TEST_F(StreamDeathTest, FaultyRegistrationsEndTheProgramWith212) {
  // EXPECT_EXIT runs its statement in a child process, so the faulty records do not reach this
  // process's registry. The record is static, which leaves the id already registered by SetUp as
  // the only fault.
  EXPECT_EXIT(
      {
        static StreamRegistration again = registrationFor<Leaf>(LeafTypeId);
        registerType(again);
      },
      ::testing::ExitedWithCode(212), "Runtime error 212");
  EXPECT_EXIT(
      {
        static StreamRegistration zero = registrationFor<Leaf>(0);
        registerType(zero);
      },
      ::testing::ExitedWithCode(212), "Runtime error 212");
  // The id 31001 is new and not zero, so what is refused here is a record on the stack, which
  // would be gone once its block ends. The next case does the same for the heap.
  EXPECT_EXIT(
      {
        StreamRegistration onTheStack = registrationFor<Leaf>(31001);
        registerType(onTheStack);
      },
      ::testing::ExitedWithCode(212), "Runtime error 212");
  EXPECT_EXIT(
      {
        auto* onTheHeap = new StreamRegistration(registrationFor<Leaf>(31002));
        registerType(*onTheHeap);
      },
      ::testing::ExitedWithCode(212), "Runtime error 212");
}

TEST_F(StreamTest, AUnitsTableRegistersOnceHoweverOftenItIsAsked) {
  // Load-only, so storing a Leaf still finds its own record.
  static StreamRegistration table[] = {{31010, &typeid(Leaf), &loadObject<Leaf>, nullptr},
                                       {31011, &typeid(Leaf), &loadObject<Leaf>, nullptr}};
  registerTypes(table);
  registerTypes(table); // a second start-up path: no run-time error 212
  // The registry hands back the address of the record itself, not a copy, which is why the table
  // has to be static.
  EXPECT_EQ(findRegistration(31010), &table[0]);
  EXPECT_EQ(findRegistration(31011), &table[1]);
}

TEST_F(StreamTest, ALoadOnlyAndAStoreOnlyRecordMayShareAnId) {
  // The string list pair does exactly this (registered by registerTestTypes).
  const StreamRegistration* reader = findRegistration(StringTableTypeId);
  ASSERT_NE(reader, nullptr);
  EXPECT_NE(reader->load, nullptr);
  EXPECT_EQ(reader->store, nullptr);
}

// --- File streams --------------------------------------------------------------

TEST_F(StreamTest, OpeningAMissingFileReportsTheOsCode) {
  FileStream s(tempPath("missing"), OpenForReading);
  EXPECT_EQ(s.status, StreamOpenError);
  EXPECT_EQ(s.errorInfo, ENOENT);
  EXPECT_EQ(s.position(), -1);
  EXPECT_EQ(s.size(), -1);
}

TEST_F(StreamTest, OnlyARegularFileOpensForReadingAndNothingWaits) {
  const std::string fifo = tempPath("fifo");
  qv::test::FifoWatchdog watchdog(fifo);
  const std::string device = tempPath("device");
  std::filesystem::create_symlink("/dev/null", device); // as a link to /dev/tty would be
  const std::string folder = tempPath("folder");
  std::filesystem::create_directory(folder);
  const struct {
    std::string path;
    int16_t errorInfo;
  } refused[] = {{fifo, EINVAL}, {device, EINVAL}, {folder, EISDIR}};
  // Both stream classes are tried on each path, as each has its own constructor that opens the
  // file.
  for (const auto& r : refused) {
    FileStream plain(r.path, OpenForReading);
    EXPECT_EQ(plain.status, StreamOpenError) << r.path;
    EXPECT_EQ(plain.errorInfo, r.errorInfo) << r.path;
    BufferedFileStream buffered(r.path, OpenForReading, 64);
    EXPECT_EQ(buffered.status, StreamOpenError) << r.path;
  }
  EXPECT_FALSE(watchdog.releasedAWait()) << "an open waited for a writer";

  // A regular file, also through a link, opens and reads as before.
  const std::string plain = tempPath("regular");
  writeFile(plain, ascii("abc"));
  const std::string link = tempPath("link");
  std::filesystem::create_symlink(plain, link);
  BufferedFileStream s(link, OpenForReading, 64);
  char three[3] = {};
  s.read(three, 3);
  EXPECT_EQ(s.status, StreamOk);
  EXPECT_EQ(std::string(three, 3), "abc");
}

TEST_F(StreamTest, FileStreamWritesReadsSeeksAndTruncates) {
  const std::string path = tempPath("plain");
  {
    // The stream lives in its own block, so it is closed before the file is read back. truncate
    // cuts at the current position, here 2, and leaves "ab" of the six characters.
    FileStream s(path, CreateFile);
    s.write("abcdef", 6);
    s.seek(2);
    s.truncate();
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(s.position(), 2);
    EXPECT_EQ(s.status, StreamOk);
  }
  EXPECT_EQ(toHex(readFile(path)), toHex(ascii("ab")));
  FileStream r(path, OpenForReading);
  // The file has two bytes and three are asked for. The filler shows that even the two that could
  // be read come back as zeros.
  char three[3] = {'x', 'x', 'x'};
  r.read(three, 3);
  EXPECT_EQ(r.status, StreamReadShort);
  EXPECT_EQ(std::string(three, 3), std::string(3, '\0')) << "bytes that were read are zeroed too";
  // Opening succeeds; it is the write that fails, with the system's code for a descriptor not open
  // for writing.
  FileStream w(path, OpenForReading);
  w.write("z", 1);
  EXPECT_EQ(w.status, StreamAccessError);
  EXPECT_EQ(w.errorInfo, EBADF);
}

TEST_F(StreamTest, BufferedWritesAreFlushedBeforeASeek) {
  const std::string path = tempPath("buffered1");
  BufferedFileStream s(path, CreateFile, 64);
  s.write("0123456789", 10);
  EXPECT_EQ(s.position(), 10);
  // Ten bytes are still pending in the 64-byte buffer. The seek must leave them in order, so that
  // "ab" follows at 10 and 11.
  s.seek(10); // where the pending output ends
  s.write("ab", 2);
  s.seek(0);
  char back[12] = {};
  s.read(back, 12);
  EXPECT_EQ(std::string(back, 12), "0123456789ab");
  EXPECT_EQ(s.status, StreamOk);
}

TEST_F(StreamTest, BufferedWriteAfterReadLandsBehindTheBytesRead) {
  const std::string path = tempPath("buffered2");
  writeFile(path, ascii("abcdefgh"));
  // The 64-byte buffer can read all eight characters ahead, though the caller has taken three. The
  // write must land at the caller's position 3, giving abc, XY and the untouched fgh.
  auto* s = new BufferedFileStream(path, OpenReadWrite, 64);
  char three[3] = {};
  s->read(three, 3);
  s->write("XY", 2);
  EXPECT_EQ(s->position(), 5);
  // Destroying the stream writes out the pending bytes; the file is compared only after that.
  s->destroy();
  EXPECT_EQ(toHex(readFile(path)), toHex(ascii("abcXYfgh")));
}

TEST_F(StreamTest, BufferedSeekBackInsideTheReadAheadAndAcrossSmallBuffers) {
  const std::string path = tempPath("buffered3");
  Bytes data;
  for (int i = 0; i < 50; ++i) {
    data.push_back(static_cast<uint8_t>(i));
  }
  writeFile(path, data);
  BufferedFileStream s(path, OpenReadWrite, 8);
  uint8_t got[20] = {};
  // The refills cover 0 to 7, 8 to 15 and 16 to 23, so the buffer still holds four unread bytes
  // afterwards.
  s.read(got, 20); // three refills of 8
  EXPECT_EQ(got[19], 19);
  s.seek(17); // inside the last refill (16..23)
  EXPECT_EQ(s.position(), 17);
  EXPECT_EQ(s.readU8(), 17);
  s.seek(3); // outside: a real seek
  EXPECT_EQ(s.readU8(), 3);
  s.seek(40);
  // The bytes 0 to 19 go to positions 40 to 59, replacing ten and adding ten. Position 45
  // therefore holds 5 afterwards, not its former 45.
  s.write(data.data(), 20); // over the end, in three buffer loads
  EXPECT_EQ(s.size(), 60);
  s.seek(45);
  EXPECT_EQ(s.readU8(), 5);
  EXPECT_EQ(s.status, StreamOk);
}

TEST_F(StreamTest, BufferSizeZeroIsAnOpenError) {
  BufferedFileStream s(tempPath("nobuffer"), CreateFile, 0);
  EXPECT_EQ(s.status, StreamOpenError);
  // No system call failed, so there is no OS code to report and the info is 0.
  EXPECT_EQ(s.errorInfo, 0);
  uint8_t b = 7;
  s.read(&b, 1);
  EXPECT_EQ(b, 0);
}

TEST_F(StreamTest, OpenErrorsReachAnOverridingErrorWhenOpenedAfterConstruction) {
  class ReportingStream : public BufferedFileStream {
  public:
    // Initialised after the base constructor and before the constructor body, so a report made by
    // open below is kept.
    int reports = 0;
    explicit ReportingStream(const std::string& name) : BufferedFileStream(16) {
      // Opening in the body matters. While the base constructor runs, a virtual call reaches the
      // base's error, and the override would miss a failure there.
      open(name, OpenForReading);
    }
    void error(int16_t code, int16_t info) override {
      ++reports;
      BufferedFileStream::error(code, info);
    }
  };
  ReportingStream s(tempPath("absent"));
  EXPECT_EQ(s.reports, 1);
  EXPECT_EQ(s.status, StreamOpenError);
}

// --- Host file services ----------------------------------------------------------

TEST_F(StreamTest, CriticalErrorsAskTheHookAndRetryWhileItAnswers0) {
  // Opening a socket fails with ENXIO, one of the critical errors.
  const std::string path = tempPath("socket");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing zero as well, so a length equal to the array is refused
  // too. The copy below adds no zero itself and relies on the cleared structure.
  if (path.size() >= sizeof address.sun_path) {
    ::close(sock);
    GTEST_SKIP() << "temporary path too long for a socket";
  }
  path.copy(address.sun_path, path.size());
  // Binding creates the socket file that the open below runs into.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  static int asked = 0;
  static int lastErrno = 0;
  asked = 0;
  const CriticalErrorHook before = setCriticalErrorHook([](int e) {
    lastErrno = e;
    // The first two calls answer 0 and cause a retry; the third answers 1 and ends it, so the hook
    // is asked three times.
    return ++asked < 3 ? 0 : 1;
  });
  HostFile file;
  EXPECT_EQ(file.open(path, OpenMode::ReadOnly), ENXIO);
  EXPECT_EQ(asked, 3) << "two retries, then the hook gave up";
  EXPECT_EQ(lastErrno, ENXIO);

  asked = 0;
  EXPECT_EQ(file.open(tempPath("not-there"), OpenMode::ReadOnly), ENOENT);
  EXPECT_EQ(asked, 0) << "ordinary errors do not ask";
  // The hook is global, so the former one is put back for the tests that follow.
  setCriticalErrorHook(before);
  ::close(sock);
}

TEST_F(StreamTest, FileServicesRenameRemoveAndStat) {
  const std::string from = tempPath("from");
  const std::string to = tempPath("to");
  writeFile(from, ascii("12345"));
  EXPECT_EQ(renameFile(from, to), 0);
  EXPECT_FALSE(fileExists(from));
  FileInfo info;
  ASSERT_EQ(statFile(to, info), 0);
  EXPECT_EQ(info.size, 5);
  EXPECT_TRUE(info.isRegular);
  EXPECT_EQ(removeFile(to), 0);
  // The second removal shows that a missing file is reported with its OS code and not taken as
  // success.
  EXPECT_EQ(removeFile(to), ENOENT);
  EXPECT_EQ(statFile(to, info), ENOENT);
}

} // namespace
} // namespace qv::test
