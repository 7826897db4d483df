#include "records/config_record.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

std::string bytesAt(const ConfigRecordBytes& b, size_t offset, size_t count) {
  return std::string(b.begin() + offset, b.begin() + offset + count);
}

ConfigRecord listsOf(std::initializer_list<const char*> names) {
  ConfigRecord r;
  for (auto& entry : r.names) entry = CountedString<8>::of("        ");
  for (auto& entry : r.uses) entry = CountedString<8>::of("        ");
  int i = 0;
  for (const char* name : names) r.names[i++] = CountedString<8>::of(padTo(name, 8));
  return r;
}

TEST(ConfigRecord, FieldOffsets) {
  ConfigRecord r = listsOf({});
  for (int i = 0; i < kListEntries; ++i) {
    r.names[i] = CountedString<8>::of(padTo("N" + std::to_string(i + 1), 8));
    r.uses[i] = CountedString<8>::of(padTo("U" + std::to_string(i + 1), 8));
  }
  r.option = CountedString<1>::of("Q");
  r.unread.fill(0xAB);
  r.passwordField = CountedString<9>::of("Y12345678");
  r.desktopCommands = CountedString<240>::of(std::string(240, 'D'));
  r.desktopCommands.chars[0] = 'Y';
  r.desktopCommands.chars[239] = 'Z';
  r.lastByte = 0xCD;

  ConfigRecordBytes b = encodeConfigRecord(r);
  ASSERT_EQ(b.size(), 422u);
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(bytesAt(b, 1, 8), "N1      ");
  EXPECT_EQ(b[63], 8);
  EXPECT_EQ(bytesAt(b, 64, 8), "N8      ");
  EXPECT_EQ(b[72], 8);
  EXPECT_EQ(bytesAt(b, 73, 8), "U1      ");
  EXPECT_EQ(bytesAt(b, 136, 8), "U8      ");
  EXPECT_EQ(b[144], 1);
  EXPECT_EQ(b[145], 'Q');
  for (size_t i = 146; i < 170; ++i) EXPECT_EQ(b[i], 0xAB) << "byte " << i;
  EXPECT_EQ(b[170], 9);
  EXPECT_EQ(b[171], 'Y') << "LOG-IN reads the password flag at 171";
  EXPECT_EQ(bytesAt(b, 172, 8), "12345678");
  EXPECT_EQ(b[180], 240);
  EXPECT_EQ(b[181], 'Y');
  EXPECT_EQ(b[420], 'Z');
  EXPECT_EQ(b[421], 0xCD);

  ConfigRecord back = decodeConfigRecord(b.data());
  EXPECT_EQ(encodeConfigRecord(back), b);
  EXPECT_EQ(back.names[7].str(), "N8      ");
  EXPECT_EQ(back.uses[0].str(), "U1      ");
  EXPECT_EQ(back.passwordField.str(), "Y12345678");
  EXPECT_EQ(back.lastByte, 0xCD);
}

TEST(ConfigRecord, DesktopCharactersSurviveAShortLengthByte) {
  // The slices are taken by position, so characters past the length count.
  ConfigRecord r = listsOf({"Ann"});
  r.desktopCommands.length = 1;
  r.desktopCommands.chars.fill(' ');
  r.desktopCommands.chars[0] = 'Y';
  r.desktopCommands.chars[100] = 'X';
  r.names[1].length = 2;
  r.names[1].chars[5] = 'j';  // an ordinary string: past the length goes out as zero

  ConfigRecordBytes b = encodeConfigRecord(r);
  EXPECT_EQ(b[180], 1);
  EXPECT_EQ(b[181 + 100], 'X');
  EXPECT_EQ(b[181 + 239], ' ');
  EXPECT_EQ(b[9 + 1 + 5], 0);

  ConfigRecord back = decodeConfigRecord(b.data());
  EXPECT_EQ(back.desktopCommands.chars[100], 'X');
  EXPECT_EQ(desktopSlice(back.desktopCommands, 3)[100 - 80], 'X');
}

TEST(ConfigRecord, EntriesInUseAreCountedWhereverTheyStand) {
  EXPECT_EQ(entriesInUse(listsOf({"Ann", "Bob", "Other1"}).names), 3);
  EXPECT_EQ(entriesInUse(listsOf({}).names), 0);
  EXPECT_EQ(entriesInUse(listsOf({"A", "B", "C", "D", "E", "F", "G", "H"}).names), 8);

  ConfigRecord gap = listsOf({"Ann", "        ", "Bob"});
  EXPECT_EQ(entriesInUse(gap.names), 2);

  struct Case {
    const char* text;
    bool inUse;
  };
  constexpr Case cases[] = {
      {"        ", false}, {"Ann     ", true},
      {"       x", true},  {"    ", true},  // not eight blanks: unpadded entries stand as they are
      {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryInUse(CountedString<8>::of(c.text)), c.inUse) << '"' << c.text << '"';
  }
  CountedString<8> blankPastLength = CountedString<8>::of("        ");
  blankPastLength.chars.fill('q');
  blankPastLength.length = 0;
  EXPECT_TRUE(entryInUse(blankPastLength));
}

TEST(ConfigRecord, DesktopSliceRanges) {
  struct Case {
    int use, first, last;
  };
  constexpr Case cases[] = {
      {1, 2, 40},    {2, 41, 80},   {3, 81, 120}, {4, 121, 160},
      {5, 161, 200}, {6, 201, 240}, {7, 0, -1},   {8, 0, -1},
  };
  for (const Case& c : cases) {
    SliceRange range = desktopSliceRange(c.use);
    EXPECT_EQ(range.first, c.first) << "use " << c.use;
    EXPECT_EQ(range.last, c.last) << "use " << c.use;
  }
}

TEST(ConfigRecord, DesktopSlicesCoverEveryCharacterAfterTheFlagOnce) {
  CountedString<240> commands;
  commands.length = 0;  // must not matter
  for (size_t i = 0; i < 240; ++i) commands.chars[i] = static_cast<uint8_t>(i + 1);
  std::string joined;
  for (int use = 1; use <= kDesktopSlices; ++use) {
    std::string slice = desktopSlice(commands, use);
    EXPECT_EQ(slice.size(), use == 1 ? 39u : 40u) << "use " << use;
    joined += slice;
  }
  ASSERT_EQ(joined.size(), 239u);
  for (size_t i = 0; i < joined.size(); ++i) {
    EXPECT_EQ(static_cast<uint8_t>(joined[i]), i + 2) << "character " << i + 2;
  }
  EXPECT_EQ(desktopSlice(commands, 7), "");
  EXPECT_EQ(desktopSlice(commands, 8), "");
  EXPECT_EQ(desktopSlice(commands, 0), "");
}

TEST(ConfigRecord, GamesMenuCommandsForUseTwo) {
  std::string text = "Y" + std::string(39, ' ') + "CD \\GAMES|GAMEMENU";
  text.resize(240, ' ');
  ConfigRecord r = listsOf({"Tom"});
  r.desktopCommands = CountedString<240>::of(text);
  ConfigRecordBytes b = encodeConfigRecord(r);
  EXPECT_EQ(bytesAt(b, 180 + 41, 18), "CD \\GAMES|GAMEMENU");

  ConfigRecord back = decodeConfigRecord(b.data());
  std::string slice = desktopSlice(back.desktopCommands, 2);
  EXPECT_EQ(slice, padTo("CD \\GAMES|GAMEMENU", 40));
  EXPECT_EQ(desktopSlice(back.desktopCommands, 1), std::string(39, ' '));
}

}  // namespace
}  // namespace records
