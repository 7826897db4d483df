// The console device (CON), as a report to the screen writes it: over the
// whole screen whatever the window, scrolling the whole screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/screen.h"

namespace platform {
namespace {

std::string rowText(int y) {
  std::string row;
  for (int x = 1; x <= kScreenColumns; ++x) row += static_cast<char>(getCell(x, y).ch);
  return row;
}

TEST(ConsoleDevice, WritesPastTheWindowAndScrollsTheWholeScreen) {
  setVideoMode(3);
  for (int y = 1; y <= kScreenRows; ++y) putCell(1, y, static_cast<uint8_t>('a' + y - 1), 0x1B);
  window(1, 1, 80, 22);
  gotoXY(1, 22);
  DosFile con;
  ASSERT_EQ(openFile(con, "CON", OpenMode::readWrite), 0);
  // Below the window (rows 23 and 24), not scrolling it.
  ASSERT_EQ(writeText(con, "one\r\ntwo\r\n"), 0);
  EXPECT_EQ(rowText(22).substr(0, 4), "one ");
  EXPECT_EQ(rowText(23).substr(0, 4), "two ");
  EXPECT_EQ(rowText(1)[0], 'a');
  // A character keeps the colour of its cell.
  EXPECT_EQ(getCell(1, 22).attr, 0x1B);
  // From the last row the whole screen moves up, the window's rows too.
  ASSERT_EQ(writeText(con, "x\r\ny\r\nz\r\n"), 0);
  EXPECT_EQ(rowText(25).substr(0, 1), " ");
  EXPECT_EQ(rowText(24).substr(0, 1), "z");
  EXPECT_EQ(rowText(1)[0], 'c');  // two rows up
  // An 80-character line continues on the next row.
  gotoXY(1, 1);
  ASSERT_EQ(writeText(con, std::string(80, '-') + "+"), 0);
  EXPECT_EQ(rowText(2)[0], '+');
  const Screen& s = screen();
  EXPECT_EQ(s.winY2, 22) << "the window stays as it was";
  ASSERT_EQ(closeFile(con), 0);
}

}  // namespace
}  // namespace platform
