// The host's directory services on real temporary trees: attributes, links,
// date words, wildcards, path cleaning, the mounts table and the current
// directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "StdDialogTestSupport.h"
#include <quillview/devices/host/HostDirectory.h>

namespace qv::test {
namespace {

// Keys the entries by name, so the tests do not depend on the order in which the host returns
// them. A caller that passes no `failure` gets whatever was read and does not learn of an error.
std::map<std::string, DirectoryEntry> listing(const std::string& path, int* failure = nullptr) {
  std::vector<DirectoryEntry> entries;
  const int f = readDirectory(path, entries);
  if (failure != nullptr) {
    *failure = f;
  }
  std::map<std::string, DirectoryEntry> byName;
  for (auto& e : entries) {
    byName[e.name] = e;
  }
  return byName;
}

TEST(HostDirectory, ListsAttributesSizesAndFollowsLinks) {
  TempTree t;
  t.file("plain.txt", 1234);
  t.file("locked.txt", 3);
  ::chmod(t.at("locked.txt").c_str(), 0444);
  t.dir("sub");
  t.link("to-sub", "sub");
  t.link("dangling", "nowhere");
  t.link("loop-a", "loop-b");
  t.link("loop-b", "loop-a");
  t.file(".hidden");

  // Starts at a value that is not success, so that the 0 below must have come from the call.
  int failure = -1;
  auto all = listing(t.path(), &failure);
  EXPECT_EQ(failure, 0);
  // Counted before the lookups by [], which would add an empty entry for a missing name and change
  // the size.
  EXPECT_EQ(all.size(), 8u) << "every entry but . and .., hidden ones included";
  EXPECT_EQ(all.count("."), 0u);
  EXPECT_EQ(all["plain.txt"].attribute, FaArchive);
  EXPECT_EQ(all["plain.txt"].size, 1234);
  // The attribute replaces FaArchive here instead of being added to it.
  EXPECT_EQ(all["locked.txt"].attribute, FaReadOnly);
  EXPECT_EQ(all["sub"].attribute, FaDirectory);
  EXPECT_EQ(all["to-sub"].attribute, FaDirectory) << "a link to a directory is a directory";
  // This level reports a link without a target as an empty file. Leaving such names out of the
  // list is up to the file dialog.
  EXPECT_EQ(all["dangling"].attribute, FaArchive);
  EXPECT_EQ(all["dangling"].size, 0);
  EXPECT_NE(all["loop-a"].attribute & FaDirectory, FaDirectory);
}

// The kind is judged by where a link leads, so a link to a file is a File. A link without a
// reachable target falls in with pipes as Special.
TEST(HostDirectory, TheReaderTellsFilesDirectoriesAndSpecialEntriesApart) {
  TempTree t;
  t.file("plain.txt", 12);
  t.dir("sub");
  t.link("to-sub", "sub");
  t.link("to-plain", "plain.txt");
  t.link("dangling", "nowhere");
  t.link("loop", "loop");
  ASSERT_EQ(::mkfifo(t.at("pipe").c_str(), 0644), 0);
  const std::map<std::string, EntryKind> expected = {
      {"plain.txt", EntryKind::File},   {"sub", EntryKind::Directory},
      {"to-sub", EntryKind::Directory}, {"to-plain", EntryKind::File},
      {"dangling", EntryKind::Special}, {"loop", EntryKind::Special},
      {"pipe", EntryKind::Special}};
  std::map<std::string, EntryKind> seen;
  DirectoryReader reader(t.path());
  while (reader.next()) {
    seen[std::string(reader.name())] = reader.kind();
    DirectoryEntry details;
    ASSERT_TRUE(reader.details(details));
    // The kind from the quick listing and the one from the full details must agree, or an entry
    // could be listed as one thing and opened as another.
    EXPECT_EQ(details.kind, reader.kind()) << reader.name();
    if (reader.name() == "to-plain") {
      EXPECT_EQ(details.size, 12) << "a link's details are its target's";
    }
  }
  // next() returns false both at the end and on failure, so error() has to be asked after the loop
  // to tell them apart.
  EXPECT_EQ(reader.error(), 0);
  EXPECT_EQ(seen, expected);
  DirectoryEntry one;
  EXPECT_EQ(entryDetails(t.at("pipe"), one), 0);
  EXPECT_EQ(one.kind, EntryKind::Special);
  EXPECT_EQ(entryDetails(t.at("absent"), one), ENOENT);
  // A directory that cannot be opened is not reported by the constructor. The first next() returns
  // false and error() then gives the reason.
  DirectoryReader missing(t.at("absent"));
  EXPECT_FALSE(missing.next());
  EXPECT_EQ(missing.error(), ENOENT);
}

TEST(HostDirectory, MissingDirectoryAnswersErrno) {
  TempTree t;
  std::vector<DirectoryEntry> entries;
  EXPECT_EQ(readDirectory(t.at("absent"), entries), ENOENT);
  EXPECT_TRUE(entries.empty());
  t.file("f");
  EXPECT_EQ(readDirectory(t.at("f"), entries), ENOTDIR);
}

TEST(HostDirectory, PacksDosDateAndTime) {
  struct Case {
    int year, month, day, hour, minute, second;
    uint16_t date, time;
  };
  // The date is (year - 1980) << 9 | month << 5 | day and the time is hour << 11 | minute << 5 |
  // second / 2. Two-second steps turn 10 into 5, 59 into 29 and 1 into 0. The year field cannot go
  // below 1980, so 1975 is stored as 0 while its month and day are kept.
  const Case cases[] = {
      {1992, 3, 5, 14, 7, 10, (12 << 9) | (3 << 5) | 5, (14 << 11) | (7 << 5) | 5},
      {1980, 1, 1, 0, 0, 0, 0x0021, 0},
      {1975, 6, 30, 23, 59, 59, (0 << 9) | (6 << 5) | 30, (23 << 11) | (59 << 5) | 29},
      {2026, 12, 22, 5, 0, 1, (46 << 9) | (12 << 5) | 22, (5 << 11)},
  };
  for (const Case& c : cases) {
    struct tm t {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    // Lets mktime work out whether summer time applies; a fixed value could move the hour on some
    // dates.
    t.tm_isdst = -1;
    uint16_t date = 0;
    uint16_t time = 0;
    packDosDateTime(::mktime(&t), date, time);
    EXPECT_EQ(date, c.date) << c.year;
    EXPECT_EQ(time, c.time) << c.year;
  }
}

TEST(HostDirectory, WildcardsMatchWithinOneName) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*.*" also matches names without a dot, such as "README", and in the same way "ab*.*" matches
  // "abc". Apart from that the whole name must match, and case counts. In "a*b*c" the last star
  // has to take "yy" before the final c. An empty pattern matches only an empty name.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "anything", true},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.TXT", false},
      {"*.txt", "notes.txt~", false},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"ab*.*", "abc", true},
      {"ab*.*", "xabc", false},
      {"*.pas", "unit.pas", true},
      {"", "", true},
      {"", "x", false},
      {"file name.txt", "file name.txt", true},
      // '?' is one character, however many bytes it takes.
      {"???.txt", "日本語.txt", true},
      {"??.txt", "日本語.txt", false},
      {"日?語.*", "日本語.txt", true},
      {"?.txt", "e\xCC\x81.txt", true}, // e and a combining accent: one character
      {"?.txt", "\xFF.txt", true},      // a byte that is not UTF-8: one character
      {"*語.txt", "日本語.txt", true},
      {"*?本*", "日本語", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
  EXPECT_TRUE(hasWildcards("a*"));
  EXPECT_TRUE(hasWildcards("a?"));
  EXPECT_FALSE(hasWildcards("plain"));
}

TEST(HostDirectory, NameChecksFollowTheHostsRules) {
  // Blanks, commas, bars, semicolons and quotes are all allowed. Only the empty name, a slash and
  // a zero byte are refused.
  EXPECT_TRUE(isValidFileName("with blank, comma|bar;\"quotes\".txt"));
  EXPECT_FALSE(isValidFileName(""));
  EXPECT_FALSE(isValidFileName("a/b"));
  // The length is given because a string built from the literal alone would end at the zero byte
  // and be the valid name "a".
  EXPECT_FALSE(isValidFileName(std::string("a\0b", 3)));
  EXPECT_TRUE(isValidPath("/a/b"));
  EXPECT_FALSE(isValidPath(std::string("/a\0", 3)));
}

TEST(HostDirectory, AbsolutePathCleansWithoutTouchingTheDisk) {
  TempTree t;
  DirectoryGuard here(t.path());
  struct Case {
    std::string in, out;
  };
  // The paths are cleaned as text, so "/a/b" need not exist. ".." at the root stays at the root,
  // doubled and trailing slashes go, and a relative or empty path starts from the current
  // directory.
  const Case cases[] = {
      {"/", "/"},
      {"/a/b/../c", "/a/c"},
      {"/a//b/./", "/a/b"},
      {"/../..", "/"},
      {"x/y", t.path() + "/x/y"},
      {"..", std::filesystem::path(t.path()).parent_path().string()},
      {"", t.path()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absolutePath(c.in), c.out) << c.in;
  }
  // The directory part keeps its slash, so joining it to the name part gives the path back. A bare
  // name has an empty directory part.
  EXPECT_EQ(directoryPart("/a/b.txt"), "/a/");
  EXPECT_EQ(namePart("/a/b.txt"), "b.txt");
  EXPECT_EQ(directoryPart("b.txt"), "");
}

TEST(HostDirectory, MountTableGivesBlockDeviceMountPoints) {
  // Blanks separate the fields, so a blank inside a path is written as the octal escape \040 and a
  // backslash as \134. The last two lines have no mount point and must be skipped, one of them
  // also ending without a line break.
  const std::string table = "/dev/sda1 / ext4 rw 0 0\n"
                            "proc /proc proc rw 0 0\n"
                            "/dev/sdb1 /mnt/my\\040disk vfat rw 0 0\n"
                            "/dev/loop0 /snap/core squashfs ro 0 0\n"
                            "/dev/sdb1 /mnt/my\\040disk vfat rw 0 0\n"
                            "tmpfs /tmp tmpfs rw 0 0\n"
                            "/dev/sdc1 /media/x\\134y ext4 rw\n"
                            "broken-line-without-blank\n"
                            "/dev/sdd1";
  // Accepts "proc" and "tmpfs" as well, so their absence from the result shows that
  // mountPointsFrom itself drops devices that are not paths. Only the loop device is turned away
  // by this check.
  const auto blocks = [](const std::string& device) { return device != "/dev/loop0"; };
  // The plus sign turns the lambda, which captures nothing, into a plain function pointer.
  static bool (*const check)(const std::string&) = +blocks;
  // "/dev/sdb1" is in the table twice but its mount point is given once, and the order of the
  // table is kept.
  EXPECT_EQ(mountPointsFrom(table, check),
            (std::vector<std::string>{"/", "/mnt/my disk", "/media/x\\y"}));
  // Reads the real machine, so only what holds on any host is checked: the root comes first and
  // appears once.
  const auto roots = hostRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front(), "/");
  EXPECT_EQ(std::count(roots.begin(), roots.end(), "/"), 1);
}

TEST(HostDirectory, CurrentDirectoryFollowsChangeDirectory) {
  TempTree t;
  t.dir("inner dir");
  DirectoryGuard here(t.path());
  EXPECT_EQ(currentDirectory(), t.path());
  EXPECT_EQ(changeDirectory("inner dir"), 0);
  EXPECT_EQ(currentDirectory(), t.at("inner dir"));
  // A failed change answers the errno value and leaves the current directory as it was, which the
  // check after the empty path confirms for both failures.
  EXPECT_EQ(changeDirectory(t.at("absent")), ENOENT);
  EXPECT_EQ(changeDirectory(""), ENOENT);
  EXPECT_EQ(currentDirectory(), t.at("inner dir"));
  EXPECT_TRUE(directoryExists(t.path()));
  EXPECT_FALSE(directoryExists(t.at("absent")));
}

} // namespace
} // namespace qv::test
