// tallycfg run as a program: the bytes it writes, what --show prints, and
// bad input that must leave every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "records/config_record.h"

namespace {

namespace fs = std::filesystem;

// The key has eight characters, one for each byte of the padded password. expectedBytes() indexes
// it from 0 to 7, so a shorter key would make it read past the text.
const std::string kKey = "K3y!k3Y#";

using harness::readText;
using harness::shellQuoted;

// Binary mode keeps line ends and zero bytes as they are. What the file held before is dropped,
// and the stream is closed on return, so a program started next finds the new content.
void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The code stays -1 when the shell could not run the command or store its exit code. The tests
// expect 0 or 2, so such a run can't pass for a result of the program.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Each test gets a folder of its own with two parts: work_, where tallycfg runs, and io_, which
// holds the redirected input, output and exit code. Keeping them apart lets a test compare the
// whole list of files in work_ without finding the helper's files there.
class Tallycfg : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("tallycfg-test-" + std::to_string(random()));
    // create_directory returns false for a folder that is already there, so a random number drawn
    // twice stops the test instead of mixing its files with those of another run.
    ASSERT_TRUE(fs::create_directory(root_));
    work_ = root_ / "work";
    io_ = root_ / "io";
    fs::create_directory(work_);
    fs::create_directory(io_);
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure there instead of throwing out of the
    // clean-up.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs tallycfg in the work folder; the key is fixed unless key is empty,
  // which runs it without the setting.
  Outcome run(const std::vector<std::string>& args, std::optional<std::string> input = std::nullopt,
              const std::string& key = kKey) {
    // The change of folder happens in the shell that system() starts, so relative names given to
    // tallycfg land in work_ while the test program's own current folder stays the same.
    std::string command = "cd " + shellQuoted(work_) + " && ";
    // "env -u" takes the setting away even when the environment of the test run has one. The other
    // form sets it for this one command only.
    command += key.empty() ? "env -u TALLIX_SCRAMBLE_KEY "
                           : "TALLIX_SCRAMBLE_KEY=" + shellQuoted(key) + " ";
    command += shellQuoted(std::string(TALLIX_BIN_DIR) + "/tallycfg");
    // Each argument is quoted by itself, so blanks, a line end, an empty text or the | of a
    // desktop command reach tallycfg as part of one argument and are not read by the shell.
    for (const std::string& arg : args) command += " " + shellQuoted(arg);
    // No input and empty input are told apart: std::nullopt gives /dev/null, where reading ends at
    // once, and a text, even an empty one, goes through a file. Either way the program can't wait
    // on a terminal.
    if (input) {
      writeAll(io_ / "in", *input);
      command += " <" + shellQuoted(io_ / "in");
    } else {
      command += " </dev/null";
    }
    command += " >" + shellQuoted(io_ / "out") + " 2>" + shellQuoted(io_ / "err");
    // The semicolon makes echo run whether tallycfg succeeded or not. The shell then ends with the
    // status of echo, so system() returns 0 for a tallycfg that exits with 2, and the real code is
    // read from the file.
    command += "; echo $? >" + shellQuoted(io_ / "rc");
    Outcome r;
    if (std::system(command.c_str()) != 0) return r;
    r.code = std::stoi(readText(io_ / "rc"));
    r.out = readText(io_ / "out");
    r.err = readText(io_ / "err");
    return r;
  }

  fs::path root_, work_, io_;
};

// The record of the example, built by hand from the layout's offsets.
std::string expectedBytes(const std::string& key) {
  // The 422 bytes start as zeros, and those not set below stay zero: 144 to 169, between the uses
  // and the password, and the last one, 421.
  std::string b(422, '\0');
  // An entry is nine bytes, a length of 8 and then eight characters. The text must be exactly
  // eight long: replace() would otherwise change the size of the string and shift every field
  // after it.
  auto entry = [&](size_t at, const std::string& text) {
    b[at] = 8;
    b.replace(at + 1, 8, text);
  };
  const char* names[] = {"Ann     ", "Bob     ", "Other1  "};
  const char* uses[] = {"Games   ", "Letters "};
  for (size_t i = 0; i < 8; ++i) {
    // Entry i starts at 9 * i, and the uses follow the eight names at 72. "Other1" (i = 2) is at
    // 18 and "Letters" (i = 1) at 72 + 9 = 81. Entries not used still have the length 8, followed
    // by blanks.
    entry(9 * i, i < 3 ? names[i] : "        ");
    entry(72 + 9 * i, i < 2 ? uses[i] : "        ");
  }
  // The length 9 covers the flag at 171 and the eight password bytes at 172 to 179.
  b[170] = 9;
  b[171] = 'Y';
  const std::string padded = "abc     ";
  // The password is padded before it is scrambled, so the five blanks after "abc" are combined
  // with the key as well. XOR with the same key byte gives the character back.
  for (size_t i = 0; i < 8; ++i) b[172 + i] = static_cast<char>(padded[i] ^ key[i]);
  // 240 is the length of the desktop text that starts at 181. The cast keeps the bit pattern 0xF0
  // where char is signed and can't hold 240.
  b[180] = static_cast<char>(240);
  std::string desktop(240, ' ');
  // The flag takes the first of the 240 characters, which leaves 39 for the commands of use 1. The
  // other five uses have 40 each.
  desktop[0] = 'Y';
  desktop.replace(1, 2, "WP");
  // The commands of use 2 start at index 40 of the desktop text, byte 221 of the record. The text
  // is 18 characters long and the rest of the slice stays blank.
  desktop.replace(40, 18, "CD \\GAMES|GAMEMENU");
  b.replace(181, 240, desktop);
  return b;
}

// The desktop options are given out of order, 2 before 1, and in both forms of a value. The place
// in the record must come from the number before the colon, not from the order of the options.
const std::vector<std::string> kExampleArgs = {"logs.cnf",      "--name",
                                               "Ann",           "--name",
                                               "Bob",           "--name",
                                               "Other1",        "--use",
                                               "Games",         "--use",
                                               "Letters",       "--password-stdin",
                                               "--desktop",     "2:CD \\GAMES|GAMEMENU",
                                               "--desktop=1:WP"};

TEST_F(Tallycfg, WritesTheRecordToTheByte) {
  Outcome r = run(kExampleArgs, "abc\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(harness::filesIn(work_), std::set<std::string>{"logs.cnf"}) << "no temporary file left";
  const std::string bytes = readText(work_ / "logs.cnf");
  const std::string expected = expectedBytes(kKey);
  // This must stop the test on a wrong size: the loop indexes both strings by the same i, and
  // decodeConfigRecord() gets a bare pointer with no length.
  ASSERT_EQ(bytes.size(), 422u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The unsigned casts make a failure show a byte such as 240 as a value from 0 to 255, not as a
    // negative one.
    EXPECT_EQ(static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(expected[i])) << "byte " << i;
  }

  // What LOG-IN will make of it.
  records::ConfigRecord c =
      records::decodeConfigRecord(reinterpret_cast<const uint8_t*>(bytes.data()));
  EXPECT_EQ(records::entriesInUse(c.names), 3);
  EXPECT_EQ(records::entriesInUse(c.uses), 2);
  EXPECT_EQ(records::desktopSlice(c.desktopCommands, 2), records::padTo("CD \\GAMES|GAMEMENU", 40));
}

// Both runs must give the same record as "abc\n" does. The first also shows that only the first
// line of the input is the password; the second ends with the input itself.
TEST_F(Tallycfg, PasswordLineEndsAreNotPartOfIt) {
  ASSERT_EQ(run(kExampleArgs, "abc\r\nignored\n").code, 0);
  EXPECT_EQ(readText(work_ / "logs.cnf"), expectedBytes(kKey));
  ASSERT_EQ(run(kExampleArgs, "abc").code, 0) << "a last line without its line end";
  EXPECT_EQ(readText(work_ / "logs.cnf"), expectedBytes(kKey));
}

// The empty key makes run() remove the setting.
TEST_F(Tallycfg, WithoutTheSettingTheBuiltInKeyScrambles) {
  ASSERT_EQ(run(kExampleArgs, "abc\n", "").code, 0);
  const std::string bytes = readText(work_ / "logs.cnf");
  ASSERT_EQ(bytes.size(), 422u);
  // "abc" as every LOGS.CNF written without the setting holds it; another
  // built-in key would lock everyone out of those files.
  std::string expected = expectedBytes(kKey);
  // Only the eight bytes at 172 depend on the key, so the rest of the record built for kKey still
  // holds.
  expected.replace(172, 8, "\x10\x55\x40\x76\x58\x12\x01\x4D");
  EXPECT_EQ(bytes, expected);
}

TEST_F(Tallycfg, NoPasswordAndNoDesktop) {
  Outcome r = run({"lab.cnf", "--name", "Tom", "--use", "Games"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string b = readText(work_ / "lab.cnf");
  ASSERT_EQ(b.size(), 422u);
  EXPECT_EQ(b.substr(0, 9), "\x08Tom     ");
  EXPECT_EQ(b.substr(9, 9), "\x08        ");
  // The uses start at 72, after eight names of nine bytes.
  EXPECT_EQ(b.substr(72, 9), "\x08Games   ");
  EXPECT_EQ(b.substr(144, 26), std::string(26, '\0')) << "option and unread bytes";
  EXPECT_NE(b[171], 'Y') << "a password would be asked for";
  EXPECT_NE(b[181], 'Y') << "LOGS1.BAT would be written";
  // The flag is part of the 240 characters, so without any desktop option it is a blank like the
  // others.
  EXPECT_EQ(b.substr(181, 240), std::string(240, ' '));
  EXPECT_EQ(b[421], '\0');
}

// Every field is filled to its limit: eight entries in both lists, eight characters in each entry
// and in the password, and the first and last slices at full width. A field one byte too long
// would run into its neighbour.
TEST_F(Tallycfg, FullListsAndWidestSlicesAreAccepted) {
  std::vector<std::string> args = {"full.cnf"};
  for (int i = 1; i <= 8; ++i) {
    args.insert(args.end(), {"--name", "Person_" + std::to_string(i)});
    args.insert(args.end(), {"--use", "Usage__" + std::to_string(i)});
  }
  // The two widths differ because the flag shares the first 40 characters with slice 1.
  const std::string first(39, 'a'), sixth(40, 'f');
  args.insert(args.end(), {"--desktop", "6:" + sixth, "--desktop", "1:" + first});
  Outcome r = run(args, "12345678\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string b = readText(work_ / "full.cnf");
  ASSERT_EQ(b.size(), 422u);
  // The eighth name starts at 9 * 7 = 63 and the eighth use at 72 + 63 = 135.
  EXPECT_EQ(b.substr(63, 9), "\x08Person_8");
  EXPECT_EQ(b.substr(135, 9), "\x08Usage__8");
  EXPECT_EQ(b.substr(181, 40), "Y" + first);
  // Slice 6 starts 5 * 40 = 200 characters into the desktop text. Slices 2 to 5, which no option
  // set, are the 160 blanks before it.
  EXPECT_EQ(b.substr(181 + 200, 40), sixth);
  EXPECT_EQ(b.substr(181 + 40, 160), std::string(160, ' '));
}

TEST_F(Tallycfg, ReplacesAnExistingFileKeepingItsPermissionsAndLinks) {
  // The old content is three bytes, so the comparison further down also shows that the whole
  // record took its place.
  writeAll(work_ / "real.cnf", "old");
  fs::permissions(work_ / "real.cnf",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The target of the link is relative, so it is looked up in work_, where the link itself is.
  fs::create_symlink("real.cnf", work_ / "logs.cnf");
  ASSERT_EQ(run(kExampleArgs, "abc\n").code, 0);
  EXPECT_TRUE(fs::is_symlink(work_ / "logs.cnf")) << "the link was replaced by a file";
  EXPECT_EQ(readText(work_ / "real.cnf"), expectedBytes(kKey));
  EXPECT_EQ(fs::status(work_ / "real.cnf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The parentheses keep the comma between the two names from splitting the macro's argument. The
  // list also shows that no temporary file stayed beside the link or its target.
  EXPECT_EQ(harness::filesIn(work_), (std::set<std::string>{"logs.cnf", "real.cnf"}));
}

// A device is written directly, never replaced: the record goes nowhere.
TEST_F(Tallycfg, ADeviceIsWrittenNotRefused) {
  const Outcome r = run({"/dev/null", "--name", "ANN", "--use", "WORK"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Had the device been replaced by an ordinary file, as happens when a finished copy is renamed
  // over its target, this would be false.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(harness::filesIn(work_).empty());
}

TEST_F(Tallycfg, ShowListsWhatLogInWillOffer) {
  ASSERT_EQ(run(kExampleArgs, "abc\n").code, 0);
  Outcome r = run({"--show", "logs.cnf"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Positions count from 1 and include the flag, so use 1 begins at character 2 and use K ends at
  // 40 * K. The blanks fill each slice to its width: 2 + 37 = 39 for use 1 and 18 + 22 = 40 for
  // use 2.
  EXPECT_EQ(r.out,
            "File: logs.cnf\n"
            "Names (3 in use):\n"
            "  1 \"Ann     \"\n"
            "  2 \"Bob     \"\n"
            "  3 \"Other1  \"\n"
            "Uses (2 in use):\n"
            "  1 \"Games   \"\n"
            "  2 \"Letters \"\n"
            "Password: set\n"
            "Desktop flag: \"Y\" (LOGS1.BAT is written at log-on)\n"
            "  use 1 (characters 2 to 40):    \"WP" +
                std::string(37, ' ') +
                "\"\n"
                "  use 2 (characters 41 to 80):   \"CD \\GAMES|GAMEMENU" +
                std::string(22, ' ') +
                "\"\n"
                "  use 3 (characters 81 to 120):  \"" +
                std::string(40, ' ') +
                "\"\n"
                "  use 4 (characters 121 to 160): \"" +
                std::string(40, ' ') +
                "\"\n"
                "  use 5 (characters 161 to 200): \"" +
                std::string(40, ' ') +
                "\"\n"
                "  use 6 (characters 201 to 240): \"" +
                std::string(40, ' ') + "\"\n");
  EXPECT_EQ(readText(work_ / "logs.cnf"), expectedBytes(kKey)) << "--show changed the file";

  ASSERT_EQ(run({"plain.cnf", "--name", "Tom", "--use", "Games"}).code, 0);
  r = run({"--show", "plain.cnf"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Password: none\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Desktop flag: \" \" (no LOGS1.BAT)\n"), std::string::npos) << r.out;
}

TEST_F(Tallycfg, ShowOfAFileFromElsewhere) {
  // Unpadded entries, a gap, a password flag with a short field, and bytes
  // that are no text: all shown as they stand, nothing sent raw.
  std::string b(422, '\0');
  // The literal is in two parts because a hex escape takes every hex digit that follows: the A of
  // "Ann" would become part of the number. The B of the third entry needs the same.
  b.replace(0, 4,
            "\x03"
            "Ann");
  // The second entry, at 9, is eight blanks and counts as not in use. This is the gap in the
  // numbers that --show prints.
  b.replace(9, 9, "\x08        ");
  b.replace(18, 4,
            "\x03"
            "B\x01z");
  // Byte 170 is the length, here 1 where a record written by tallycfg has 9, and byte 171 is the
  // flag. The flag alone decides that a password is set; the length is reported beside it.
  b.replace(170, 2, "\x01Y");
  b[181] = 'N';
  writeAll(work_ / "odd.cnf", b);
  Outcome r = run({"--show", "odd.cnf"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Seven of the eight are in use: "Ann", the third, and entries 4 to 8, whose length is 0. An
  // entry of length 0 counts as in use and is shown as an empty text; only the blank one is left
  // out, and the others keep their numbers.
  EXPECT_NE(r.out.find("Names (7 in use):\n  1 \"Ann\"\n  3 \"B\\x01z\"\n  4 \"\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Password: set, but its field length is 1, not 9"), std::string::npos);
  EXPECT_NE(r.out.find("Desktop flag: \"N\" (no LOGS1.BAT)"), std::string::npos);
  // Slice 1 has 39 zero bytes after the flag, each printed as the four characters \x00.
  std::string zeros;
  for (int i = 0; i < 39; ++i) zeros += "\\x00";
  EXPECT_NE(r.out.find("use 1 (characters 2 to 40):    \"" + zeros + "\"\n"), std::string::npos)
      << r.out;
}

TEST_F(Tallycfg, HelpDescribesEveryOption) {
  Outcome r = run({"--help"});
  ASSERT_EQ(r.code, 0);
  for (const char* option : {"--name", "--use", "--password-stdin", "--desktop", "--show"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  EXPECT_NE(r.out.find("240 blanks with a blank flag"), std::string::npos);
  // rfind() with position 0 can match only at the start, so this asks whether the text begins with
  // the usage line.
  EXPECT_EQ(r.out.rfind("Usage: tallycfg ", 0), 0u);
  for (const char* part : {"--desktop K:TEXT", "TALLIX_SCRAMBLE_KEY", "Exit codes"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(run({"--help", "--name"}).out, r.out) << "first: answered before anything is checked";
  // Help also wins as the last option, on a command that would be refused for having no --use. The
  // check after it shows that x.cnf was not made.
  EXPECT_EQ(run({"x.cnf", "--name", "n", "--help"}).out, r.out);
  EXPECT_EQ(harness::filesIn(work_), std::set<std::string>{});
}

// Both forms of a value, options before and after FILE, and "--" before a
// FILE that starts with a dash: one record.
TEST_F(Tallycfg, OptionsTakeTheirValueEitherWay) {
  ASSERT_EQ(run({"lab.cnf", "--name", "Ann", "--use=Games", "--desktop", "1:C:|DIR"}).code, 0);
  // Without "--" the name -lab.cnf would be taken for options.
  Outcome r = run({"--name=Ann", "--use", "Games", "--desktop=1:C:|DIR", "--", "-lab.cnf"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string bytes = readText(work_ / "lab.cnf");
  EXPECT_EQ(readText(work_ / "-lab.cnf"), bytes);
  ASSERT_EQ(bytes.size(), 422u);
  // Seven characters are the flag and the six of "C:|DIR".
  EXPECT_EQ(bytes.substr(181, 7), "YC:|DIR") << "only the first colon ends K";
  // Options after FILE count also where the setting asks getopt to stop at
  // the first argument that is no option.
  const std::string command = "cd " + shellQuoted(work_) + " && POSIXLY_CORRECT=1 " +
                              shellQuoted(std::string(TALLIX_BIN_DIR) + "/tallycfg") +
                              " posix.cnf --name Ann --use=Games --desktop " +
                              shellQuoted("1:C:|DIR") + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // This command was put together without run() and so without the test's key. No password is
  // given, so there are no scrambled bytes that could differ.
  EXPECT_EQ(readText(work_ / "posix.cnf"), bytes);
}

TEST_F(Tallycfg, VersionIsTheSuites) {
  // The version is printed with a FILE before it too, though that command has no names or uses.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"x.cnf", "--version"}}) {
    Outcome r = run(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("tallycfg ") + TALLIX_VERSION + "\n");
    EXPECT_EQ(r.err, "");
  }
}

// Every bad input: exit code 2, one line naming the problem, no file written.
struct BadCase {
  // Shown with the name of the file when a check fails, to tell which case it was.
  const char* what;
  std::vector<std::string> args;  // "@" stands for FILE
  // Left out, the program reads from /dev/null. That is why "no password at all" and "empty
  // password", which sends a lone line end, are two cases with two messages.
  std::optional<std::string> input;
  const char* message;  // part of the one line
};

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. The length cases go one past the limit: nine names, nine characters, 40 for slice 1 and
// 41 for slice 3.
const std::vector<BadCase>& badCases() {
  static const std::vector<BadCase> cases = {
      {"nine names",
       {"@", "--name", "a", "--name", "b", "--name", "c", "--name", "d", "--name", "e", "--name",
        "f", "--name", "g", "--name", "h", "--name", "i", "--use",  "u"},
       std::nullopt,
       "more than 8 names"},
      {"nine uses",
       {"@", "--name", "n", "--use", "a", "--use", "b", "--use", "c", "--use", "d", "--use",
        "e", "--use",  "f", "--use", "g", "--use", "h", "--use", "i"},
       std::nullopt,
       "more than 8 uses"},
      {"long name",
       {"@", "--name", "Elizabeth", "--use", "u"},
       std::nullopt,
       "name \"Elizabeth\" is longer than 8"},
      {"long use",
       {"@", "--name", "n", "--use", "Gardening"},
       std::nullopt,
       "use \"Gardening\" is longer than 8"},
      {"empty name", {"@", "--name", "", "--use", "u"}, std::nullopt, "empty name"},
      {"blank use", {"@", "--name", "n", "--use", "   "}, std::nullopt, "empty use"},
      {"leading blank", {"@", "--name", " Tom", "--use", "u"}, std::nullopt, "starts with a blank"},
      {"not ASCII",
       {"@", "--name", "J\xC3\xBCrgen", "--use", "u"},
       std::nullopt,
       "name \"J\\xC3\\xBCrgen\" has a character that is not printable ASCII"},
      {"line end in a use",
       {"@", "--name", "n", "--use", "a\nb"},
       std::nullopt,
       "not printable ASCII"},
      {"no names", {"@", "--use", "u"}, std::nullopt, "no --name given"},
      {"no uses", {"@", "--name", "n"}, std::nullopt, "no --use given"},
      {"desktop 0",
       {"@", "--name", "n", "--use", "u", "--desktop", "0:x"},
       std::nullopt,
       "--desktop use \"0\" is not 1 to 6"},
      {"desktop 7",
       {"@", "--name", "n", "--use", "u", "--desktop", "7:x"},
       std::nullopt,
       "--desktop use \"7\" is not 1 to 6"},
      {"desktop 12",
       {"@", "--name", "n", "--use", "u", "--desktop", "12:x"},
       std::nullopt,
       "is not 1 to 6"},
      {"desktop word",
       {"@", "--name", "n", "--use", "u", "--desktop", "two:x"},
       std::nullopt,
       "is not 1 to 6"},
      {"slice 1 of 40",
       {"@", "--name", "n", "--use", "u", "--desktop", "1:" + std::string(40, 'c')},
       std::nullopt,
       "use 1 are 40 characters, more than 39"},
      {"slice 3 of 41",
       {"@", "--name", "n", "--use", "u", "--desktop", "3:" + std::string(41, 'c')},
       std::nullopt,
       "use 3 are 41 characters, more than 40"},
      {"slice given twice",
       {"@", "--name", "n", "--use", "u", "--desktop", "2:a", "--desktop", "2:b"},
       std::nullopt,
       "--desktop 2 given twice"},
      {"desktop in two words",
       {"@", "--name", "n", "--use", "u", "--desktop", "1", "DIR"},
       std::nullopt,
       "--desktop takes K:TEXT in one argument, as --desktop 1:TEXT"},
      {"desktop without its value",
       {"@", "--name", "n", "--use", "u", "--desktop"},
       std::nullopt,
       "--desktop needs K:TEXT"},
      {"show with a value", {"--show=@"}, std::nullopt, "\"--show=@\" takes no value"},
      {"short option",
       {"@", "--name", "n", "--use", "u", "-x"},
       std::nullopt,
       "unknown option \"-x\""},
      {"name without text", {"@", "--use", "u", "--name"}, std::nullopt, "--name needs a TEXT"},
      {"password of 9",
       {"@", "--name", "n", "--use", "u", "--password-stdin"},
       "123456789\n",
       "password is longer than 8 characters"},
      {"empty password",
       {"@", "--name", "n", "--use", "u", "--password-stdin"},
       "\n",
       "empty password"},
      {"no password at all",
       {"@", "--name", "n", "--use", "u", "--password-stdin"},
       std::nullopt,
       "no password on standard input"},
      {"password with a tab",
       {"@", "--name", "n", "--use", "u", "--password-stdin"},
       "ab\tc\n",
       "password has a character that is not printable ASCII"},
      {"unknown option",
       {"@", "--name", "n", "--use", "u", "--colour"},
       std::nullopt,
       "unknown option \"--colour\""},
      {"two files",
       {"@", "other.cnf", "--name", "n", "--use", "u"},
       std::nullopt,
       "more than one FILE"},
      {"show with lists", {"--show", "@", "--name", "n"}, std::nullopt, "--show takes only FILE"},
  };
  return cases;
}

TEST_F(Tallycfg, BadInputChangesNoFile) {
  const std::string keep = expectedBytes(kKey);
  writeAll(work_ / "logs.cnf", keep);
  // Every case is compared with this one list, so a file left by one case also fails those after
  // it, and new.cnf must never appear.
  const std::set<std::string> before = harness::filesIn(work_);
  for (const BadCase& c : badCases()) {
    // Once over an existing file, once where none is yet.
    for (const char* file : {"logs.cnf", "new.cnf"}) {
      std::vector<std::string> args = c.args;
      for (std::string& arg : args) {
        // Only an argument that is exactly "@" is replaced. "--show=@" stays as it is, and its
        // expected message quotes it in that form.
        if (arg == "@") arg = file;
      }
      Outcome r = run(args, c.input);
      SCOPED_TRACE(std::string(c.what) + " on " + file);
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind("tallycfg: ", 0), 0u) << r.err;
      // One line end in all, which the next check finds at the end of the text: together they mean
      // exactly one line.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.back(), '\n');
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(readText(work_ / "logs.cnf"), keep);
      EXPECT_EQ(harness::filesIn(work_), before);
    }
  }
  // The password never appears in a message.
  Outcome r = run({"x.cnf", "--name", "n", "--use", "u", "--password-stdin"}, "sesame123\n");
  // Names and uses that are too long are quoted in their messages; a password must not be.
  // "sesame123" has nine characters and so takes that path, and searching for its first six also
  // finds a shortened quotation.
  EXPECT_EQ(r.err.find("sesame"), std::string::npos) << r.err;
}

TEST_F(Tallycfg, WithoutArgumentsInASuiteItSaysHowToWriteItsConfiguration) {
  // Elsewhere, a tallycfg of no suite: the one line.
  fs::create_directory(root_ / "lone");
  fs::copy_file(fs::path(TALLIX_BIN_DIR) / "tallycfg", root_ / "lone" / "tallycfg");
  // run() starts the program in TALLIX_BIN_DIR, so the command for the copy is put together here
  // in the same way, with the exit code sent to a file.
  const std::string lone = "cd " + shellQuoted(work_) + " && " +
                           shellQuoted(root_ / "lone" / "tallycfg") + " 2>" +
                           shellQuoted(io_ / "err") + "; echo $? >" + shellQuoted(io_ / "rc");
  ASSERT_EQ(std::system(lone.c_str()), 0);
  EXPECT_EQ(readText(io_ / "rc"), "2\n");
  EXPECT_EQ(readText(io_ / "err"), "tallycfg: missing FILE (see tallycfg --help)\n");

  // In a suite's directory: the file and an example that works as printed.
  writeAll(work_ / "log-in", "");
  Outcome r = run({});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.rfind("tallycfg: missing FILE (see tallycfg --help)\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("LOG-IN reads its names and uses from LOGS.CNF.\n"), std::string::npos)
      << r.err;
  // The two leading blanks find the indented example and pass over the "tallycfg: missing FILE"
  // line above it.
  const size_t at = r.err.find("  tallycfg ");
  ASSERT_NE(at, std::string::npos) << r.err;
  const size_t end = r.err.find("Other1\n", at);
  ASSERT_NE(end, std::string::npos) << r.err;
  // The 6 is the length of "Other1": the example is cut just after that word, without its line
  // end.
  const std::string example = r.err.substr(at, end + 6 - at);
  // The example calls tallycfg by its bare name, so the folder of the program under test goes
  // first in PATH. The $PATH after it is outside the quotes and is expanded by the shell.
  const std::string pasted = "cd " + shellQuoted(work_) +
                             " && PATH=" + shellQuoted(std::string(TALLIX_BIN_DIR)) + ":$PATH " +
                             example;
  ASSERT_EQ(std::system(pasted.c_str()), 0) << example;
  // The file read here is the one the pasted example has just written.
  const Outcome shown = run({"--show", "LOGS.CNF"});
  EXPECT_EQ(shown.code, 0) << shown.err;
  EXPECT_NE(shown.out.find("Ann"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Budget"), std::string::npos) << shown.out;

  // An existing configuration is named as it is spelt.
  fs::rename(work_ / "LOGS.CNF", work_ / "logs.cnf");
  // The same call as before, now with a configuration in the folder: both the sentence and the
  // example must take up its lower-case name.
  r = run({});
  EXPECT_NE(r.err.find("from logs.cnf.\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("  tallycfg logs.cnf --name"), std::string::npos) << r.err;
}

TEST_F(Tallycfg, FilesThatCannotBeWrittenOrRead) {
  fs::create_directory(work_ / "folder");
  writeAll(work_ / "plain.txt", "text");
  // 421 and 423 bytes are one below and one above the size of a record, so a check in one
  // direction only would let one of them through.
  writeAll(work_ / "short.cnf", std::string(421, ' '));
  writeAll(work_ / "long.cnf", std::string(423, ' '));
  // Opening a pipe in the ordinary way waits until the other end is opened too, and nobody opens
  // it here. A program that did so would hang the test instead of giving the message.
  ASSERT_EQ(::mkfifo((work_ / "pipe.cnf").c_str(), 0600), 0);
  const std::set<std::string> before = harness::filesIn(work_);
  struct Case {
    std::vector<std::string> args;
    // The message must follow "tallycfg: " directly, unlike that of BadCase, which may be anywhere
    // in the line. Those that end in a colon leave the reason after it open.
    const char* message;
  };
  const Case cases[] = {
      {{"folder", "--name", "n", "--use", "u"}, "cannot write folder: is a directory"},
      {{"folder/", "--name", "n", "--use", "u"}, "cannot write folder/:"},
      {{"plain.txt/x.cnf", "--name", "n", "--use", "u"}, "cannot write plain.txt/x.cnf:"},
      {{"nowhere/x.cnf", "--name", "n", "--use", "u"}, "cannot write nowhere/x.cnf:"},
      {{"--name", "n", "--use", "u"}, "missing FILE"},
      {{"--show"}, "missing FILE"},
      {{"--show", "absent.cnf"}, "cannot read absent.cnf:"},
      {{"--show", "folder"}, "cannot read folder: is a directory, not a configuration file"},
      {{"--show", "pipe.cnf"}, "cannot read pipe.cnf: is a pipe (FIFO), not a configuration file"},
      {{"pipe.cnf", "--name", "n", "--use", "u"},
       "cannot write pipe.cnf: is a pipe (FIFO) that nobody reads"},
      {{"--show", "short.cnf"}, "short.cnf is 421 bytes, not 422"},
      {{"--show", "long.cnf"}, "long.cnf is 423 bytes, not 422"},
      {{"--show", "plain.txt"}, "plain.txt is 4 bytes, not 422"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("tallycfg: ") + c.message, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(harness::filesIn(work_), before);
    // A directory given as FILE must not get a file put inside it either.
    EXPECT_TRUE(fs::is_empty(work_ / "folder"));
    EXPECT_EQ(readText(work_ / "plain.txt"), "text");
  }
}

}  // namespace
