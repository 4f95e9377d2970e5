// Terminal input bytes to PC key codes, shift states and mouse reports. Every
// case is fed whole, byte by byte and in chunks of several sizes, and must decode
// the same way; the lone-Esc wait is driven by explicit times.
#include <quillview/devices/host/InputDecoder.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/DecodedInput.h"
#include <quillview/devices/Event.h>

namespace qv::test {
namespace {

struct Case {
  const char* name;
  // A plain literal converted to a view ends at its first zero byte. The Ctrl-@ case therefore
  // uses the sv suffix, which keeps its length of 1.
  std::string_view bytes;
  // An empty list means that the bytes are swallowed without an event, as focus reports are. Mouse
  // positions count from 1 in the input and from 0 here, so 11;6 becomes column 10, row 5. The X10
  // form adds 32 to each byte: a space is button 0 and "!" (33) is position 1, which becomes 0.
  std::vector<InputEvent> expected;
};

using namespace std::string_view_literals;

// Shift states are bits: 0x02 for Shift, 0x04 for Ctrl and 0x08 for Alt. An xterm modifier is 1
// plus a sum of 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 means Ctrl and 6 means Ctrl with
// Shift, which gives state 0x06. When both are held, Ctrl picks the key code. Where a key has no
// separate code for a modifier, as with Shift-Up, the plain code stays and only the state shows
// it.
const std::vector<Case> cases = {
    // xterm
    {"xterm F1", "\x1bOP", {K(0x3B00)}},
    {"xterm Shift-F1", "\x1b[1;2P", {K(0x5400, 0x02)}},
    {"xterm F5", "\x1b[15~", {K(0x3F00)}},
    {"xterm Ctrl-F5", "\x1b[15;5~", {K(0x6200, 0x04)}},
    {"xterm Alt-F3", "\x1b[13;3~"sv, {K(0x6A00, 0x08)}},
    {"xterm Alt-F3 as CSI R", "\x1b[1;3R", {K(0x6A00, 0x08)}},
    {"xterm F11 F12", "\x1b[23~\x1b[24~", {K(0x8500), K(0x8600)}},
    {"xterm Ctrl-Shift-F12 takes Ctrl", "\x1b[24;6~", {K(0x8A00, 0x06)}},
    {"xterm Up and SS3 Up", "\x1b[A\x1bOA", {K(0x4800), K(0x4800)}},
    {"xterm Ctrl-Left Ctrl-Right", "\x1b[1;5D\x1b[1;5C", {K(0x7300, 0x04), K(0x7400, 0x04)}},
    {"xterm Shift-Up keeps the code", "\x1b[1;2A", {K(0x4800, 0x02)}},
    {"xterm Home End", "\x1b[H\x1b[F", {K(0x4700), K(0x4F00)}},
    {"xterm Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {K(0x7700, 0x04), K(0x7500, 0x04)}},
    {"xterm Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {K(0x8400, 0x04), K(0x7600, 0x04)}},
    {"xterm Ins Del", "\x1b[2~\x1b[3~", {K(0x5200), K(0x5300)}},
    {"xterm Ctrl-Ins Shift-Ins", "\x1b[2;5~\x1b[2;2~", {K(0x0400, 0x04), K(0x0500, 0x02)}},
    {"xterm Ctrl-Del Shift-Del", "\x1b[3;5~\x1b[3;2~", {K(0x0600, 0x04), K(0x0700, 0x02)}},
    {"xterm Alt-Left", "\x1b[1;3D", {K(0x9B00, 0x08)}},
    {"Shift-Tab", "\x1b[Z", {K(0x0F00, 0x02)}},
    {"old xterm SS3 modifier", "\x1bO2P", {K(0x5400, 0x02)}},
    // VT220 and rxvt
    {"VT220 Home End PgUp", "\x1b[1~\x1b[4~\x1b[5~", {K(0x4700), K(0x4F00), K(0x4900)}},
    {"VT220 F1 F10", "\x1b[11~\x1b[21~", {K(0x3B00), K(0x4400)}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {K(0x4700), K(0x4F00)}},
    {"rxvt Shift-Ins", "\x1b[2$", {K(0x0500, 0x02)}},
    {"rxvt Ctrl-Del", "\x1b[3^", {K(0x0600, 0x04)}},
    {"rxvt Ctrl-F1", "\x1b[11^", {K(0x5E00, 0x04)}},
    {"rxvt Shift-F3", "\x1b[25~", {K(0x5600, 0x02)}},
    {"rxvt Shift-Up", "\x1b[a", {K(0x4800, 0x02)}},
    {"rxvt Ctrl-Left", "\x1bOd", {K(0x7300, 0x04)}},
    {"rxvt Alt-Up", "\x1b\x1b[A", {K(0x9800, 0x08)}},
    // Linux console
    {"console F1 F5", "\x1b[[A\x1b[[E", {K(0x3B00), K(0x3F00)}},
    // Alt
    {"Alt-X", "\x1bx", {K(0x2D00, 0x08)}},
    {"Alt-Shift-X", "\x1bX", {K(0x2D00, 0x0A)}},
    {"Alt digits and - =",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {K(0x7800, 0x08), K(0x8100, 0x08), K(0x8200, 0x08), K(0x8300, 0x08)}},
    {"Alt-Space", "\x1b ", {K(0x0200, 0x08)}},
    {"Alt-Enter", "\x1b\r", {K(0x1C00, 0x08)}},
    {"Esc then Alt-x", "\x1b\x1bx", {K(0x011B), K(0x2D00, 0x08)}},
    // Characters and control keys
    {"letters", "aAx", {K(0x1E61), K(0x1E41, 0x02), K(0x2D78)}},
    {"Ctrl letters", "\x13\x19\x03", {K(0x1F13, 0x04), K(0x1519, 0x04), K(0x2E03, 0x04)}},
    {"Enter Ctrl-Enter Tab", "\r\n\t", {K(0x1C0D), K(0x1C0A, 0x04), K(0x0F09)}},
    {"Backspace both ways", "\x7f\x08", {K(0x0E08), K(0x0E08)}},
    {"Ctrl-@ is a key", "\0"sv, {K(0x0300, 0x04)}},
    {"digits and shifted digits", "1!0)", {K(0x0231), K(0x0221, 0x02), K(0x0B30), K(0x0B29, 0x02)}},
    {"punctuation",
     "-=[];'`\\,./ ",
     {K(0x0C2D), K(0x0D3D), K(0x1A5B), K(0x1B5D), K(0x273B), K(0x2827), K(0x2960), K(0x2B5C),
      K(0x332C), K(0x342E), K(0x352F), K(0x3920)}},
    // UTF-8
    {"e acute", "\xc3\xa9", {K(0x0082)}},
    {"shade block", "\xe2\x96\x91", {K(0x00B0)}},
    {"euro has no cp437 character: its code point",
     "\xe2\x82\xac"
     "a",
     {U(0x20AC), K(0x1E61)}},
    {"CJK, emoji and Alt-euro",
     "\xe4\xb8\xad\xf0\x9f\x98\x80\x1b\xe2\x82\xac",
     {U(0x4E2D), U(0x1F600), U(0x20AC, 0x08)}},
    {"a C1 control is no character", "\xc2\x85z", {K(0x2C7A)}},
    {"truncated UTF-8 then a byte", "\xc3(", {K(0x0A28, 0x02)}},
    {"invalid and overlong UTF-8", "\xff\xc0\xaf\xed\xa0\x80z", {K(0x2C7A)}},
    // Sequences not understood are dropped whole
    {"unknown tilde key", "\x1b[99~a", {K(0x1E61)}},
    {"device reply",
     "\x1b[?1;2c"
     "a",
     {R(TerminalReply::DeviceAttributes, 1), K(0x1E61)}},
    {"unknown final", "\x1b[1;5Xb", {K(0x3062)}},
    {"focus report", "\x1b[I\x1b[O", {}},
    {"over-long sequence",
     "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;Ab",
     {K(0x3062)}},
    {"sequence cut by a new one", "\x1b[12\x1b[A", {K(0x4800)}},
    {"sequence cut by Enter", "\x1b[1;5\rz", {K(0x1C0D), K(0x2C7A)}},
    // Bracketed paste
    {"paste",
     "\x1b[200~ab\r\nc\td\x1b[201~x",
     {K(0x1E61), K(0x3062), K(0x1C0D), K(0x2E63), K(0x0009), K(0x2064), K(0x2D78)}},
    {"paste lone LF is Enter", "\x1b[200~a\nb\x1b[201~", {K(0x1E61), K(0x1C0D), K(0x3062)}},
    {"paste types no sequence", "\x1b[200~\x1b[A\x03\x1b[201~", {K(0x1A5B), K(0x1E41, 0x02)}},
    {"paste UTF-8",
     "\x1b[200~\xc3\xa9\xe4\xb8\xad\xf0\x9f\x87\xab\x1b[201~",
     {K(0x0082), U(0x4E2D), U(0x1F1EB)}},
    // Mouse
    {"SGR press", "\x1b[<0;11;6M", {M(0x03, 1, 10, 5)}},
    {"SGR press drag release",
     "\x1b[<0;11;6M\x1b[<32;12;6M\x1b[<0;12;6m",
     {M(0x03, 1, 10, 5), M(0x01, 1, 11, 5), M(0x04, 0, 11, 5)}},
    {"SGR right and middle", "\x1b[<2;1;1M\x1b[<1;1;1M", {M(0x09, 2, 0, 0), M(0x20, 6, 0, 0)}},
    {"SGR Ctrl-click", "\x1b[<16;3;3M", {M(0x03, 1, 2, 2, 0x04)}},
    {"SGR motion without buttons", "\x1b[<35;5;5M", {M(0x01, 0, 4, 4)}},
    {"extra buttons are not reported", "\x1b[<128;1;1M\x1b[<129;1;1M", {}},
    {"huge position is clamped", "\x1b[<0;99999999;99999999M", {M(0x03, 1, 1023, 511)}},
    {"SGR with missing fields", "\x1b[<0;5M", {}},
    {"X10 press and release", "\x1b[M !!\x1b[M#!!", {M(0x03, 1, 0, 0), M(0x04, 0, 0, 0)}},
};

TEST(InputDecoderTest, DecodesTheSameWhateverTheChunks) {
  for (const Case& c : cases) {
    // Small chunks cut escape sequences and UTF-8 characters in the middle, so the decoder has to
    // carry unfinished input from one feed to the next. Two Esc bytes show why: followed by "[A"
    // they are Alt-Up, but followed by x they are a lone Esc and then Alt-x, which cannot be told
    // before the third byte.
    for (size_t chunk : {c.bytes.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      // An empty input would make its own length, 0, the chunk size, and no chunk of that size can
      // move forward.
      if (chunk == 0) {
        continue;
      }
      const std::vector<InputEvent> got = decodeInChunks(c.bytes, chunk);
      EXPECT_EQ(describe(got), describe(c.expected)) << c.name << ", chunks of " << chunk;
    }
  }
}

TEST(InputDecoderTest, CharactersCarryTheirCodePoints) {
  InputDecoder d;
  std::vector<InputEvent> out;
  const std::string_view bytes = "a\xc3\xa9\xe2\x82\xac\r";
  // The input has no Esc in it, so nothing waits for a timeout and the time can stay at 0.
  d.feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0, out);
  // The checks below index four events, so a shorter result has to end the test here.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].codePoint, U'a');
  EXPECT_EQ(out[1].keyCode, 0x0082) << "e acute keeps its cp437 key code";
  EXPECT_EQ(out[1].codePoint, U'\u00E9');
  EXPECT_EQ(out[2].codePoint, U'\u20AC');
  EXPECT_EQ(out[3].keyCode, KbEnter);
  EXPECT_EQ(out[3].codePoint, 0u) << "Enter is no character";
}

TEST(InputDecoderTest, LoneEscWaitsForItsTimeout) {
  InputDecoder d;
  std::vector<InputEvent> out;
  const uint8_t esc[] = {0x1B};
  // An Esc may be a key of its own or the start of a sequence, so it is held back for 25 time
  // units. Fed at 100 it is due at 125: expire(124) gives nothing and expire(125) gives the key,
  // so the deadline itself counts as expired.
  d.feed(esc, 100, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.escPending());
  EXPECT_EQ(d.escDeadline(), 125u);
  d.expire(124, out);
  EXPECT_TRUE(out.empty());
  d.expire(125, out);
  EXPECT_EQ(describe(out), describe({K(0x011B)}));
  EXPECT_FALSE(d.escPending());
}

TEST(InputDecoderTest, EscTimeoutCases) {
  struct Step {
    std::string_view bytes;
    uint64_t at;
  };
  struct TimedCase {
    const char* name;
    std::vector<Step> steps;
    // This time comes after all the steps and past any deadline, so whatever is still held back
    // comes out before the results are compared.
    uint64_t expireAt;
    std::vector<InputEvent> expected;
  };
  // At 24 the letter joins the Esc as Alt-x. At 30 the deadline of 25 has passed, so the feed
  // itself first gives out the Esc and then a plain x, without a call to expire in between. A
  // sequence that has already begun its parameters is not cut off that way: "[1;" fed at 0 is
  // still completed by "5D" at 500.
  const std::vector<TimedCase> timed = {
      {"sequence completed in time", {{"\x1b", 0}, {"[A", 10}}, 1000, {K(0x4800)}},
      {"a letter after the timeout", {{"\x1b", 0}, {"x", 30}}, 1000, {K(0x011B), K(0x2D78)}},
      {"a letter in time is Alt", {{"\x1b", 0}, {"x", 24}}, 1000, {K(0x2D00, 0x08)}},
      {"two lone Esc", {{"\x1b\x1b", 0}}, 1000, {K(0x011B), K(0x011B)}},
      {"Esc [ alone is Alt-[", {{"\x1b[", 0}}, 1000, {K(0x1A00, 0x08)}},
      {"a partial sequence waits", {{"\x1b[1;", 0}, {"5D", 500}}, 1000, {K(0x7300, 0x04)}},
  };
  for (const TimedCase& c : timed) {
    // Each case gets a new decoder, so an Esc or a partial sequence held back in one cannot reach
    // the next.
    InputDecoder d;
    std::vector<InputEvent> out;
    for (const Step& s : c.steps) {
      d.feed(std::span(reinterpret_cast<const uint8_t*>(s.bytes.data()), s.bytes.size()), s.at,
             out);
    }
    d.expire(c.expireAt, out);
    EXPECT_EQ(describe(out), describe(c.expected)) << c.name;
  }
}

TEST(InputDecoderTest, ShiftStateIsThatOfTheLastThingDecoded) {
  // One decoder serves all the feeds, because the test is about the state that each feed leaves
  // behind for the next.
  InputDecoder d;
  std::vector<InputEvent> out;
  auto feed = [&](std::string_view s) {
    d.feed(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0, out);
  };
  feed("A");
  EXPECT_EQ(d.shiftState(), 0x02);
  feed("\x1b[1;5D");
  EXPECT_EQ(d.shiftState(), 0x04);
  // Button code 24 is 8 for Alt plus 16 for Ctrl on button 0, the left one, so the state becomes
  // 0x08 | 0x04 = 0x0C.
  feed("\x1b[<24;1;1M"); // Alt+Ctrl click
  EXPECT_EQ(d.shiftState(), 0x0C);
  EXPECT_EQ(d.mouseButtons(), 1);
  // A lower-case letter needs no modifier, so it puts the state back to 0 and does not leave the
  // click's Alt and Ctrl standing.
  feed("a");
  EXPECT_EQ(d.shiftState(), 0x00);
}

TEST(InputDecoderTest, FloodsStayBounded) {
  InputDecoder d;
  std::vector<InputEvent> out;
  std::string flood = "\x1b[";
  // Over a million digits form one endless parameter. The whole sequence has to be dropped up to
  // its final A, with no digit coming out as a typed key, and the z after it has to decode as
  // usual.
  flood.append(1 << 20, '1');
  flood += "Az";
  d.feed(std::span(reinterpret_cast<const uint8_t*>(flood.data()), flood.size()), 0, out);
  EXPECT_EQ(describe(out), describe({K(0x2C7A)}));
  // An endless paste keeps typing and ends at its bracket.
  out.clear();
  // Between the brackets bytes count as text: in the table above a pasted Esc is dropped and the
  // "[A" after it is typed. Here each of the 10000 letters gives one event and the brackets give
  // none.
  std::string paste = "\x1b[200~";
  paste.append(10000, 'a');
  paste += "\x1b[201~";
  d.feed(std::span(reinterpret_cast<const uint8_t*>(paste.data()), paste.size()), 0, out);
  EXPECT_EQ(out.size(), 10000u);
  // Paste mode has to end here, or later escape sequences would be typed as text and not read as
  // keys.
  EXPECT_FALSE(d.inPaste());
}

} // namespace
} // namespace qv::test
