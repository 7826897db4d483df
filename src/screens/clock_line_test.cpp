/*
 * Checks the clock window first as plain text, then as drawn on the emulated screen. The last test
 * fixes the clock by a setting, starts the display for each program in turn and reads the cells
 * back, which covers frame, rows and final cursor position together.
 */
#include "screens/clock_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "platform/test_directory.h"

namespace screens {
namespace {

// Reads the characters of one screen row, with both end columns included; coordinates are those of
// the full screen.
std::string screenText(int x1, int x2, int y) {
  std::string text;
  for (int x = x1; x <= x2; ++x) text += static_cast<char>(platform::getCell(x, y).ch);
  return text;
}

// The suffix changes between 11:59:59 and 12:00:00, and midnight stays 00 with AM.
TEST(ClockLineTest, TimeRowKeepsTheTwentyFourHourFormWithItsHalfOfTheDay) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  constexpr Case cases[] = {
      {0, 30, 0, "Time is:  00:30:00      AM"},   {0, 0, 0, "Time is:  00:00:00      AM"},
      {11, 59, 59, "Time is:  11:59:59      AM"}, {12, 0, 0, "Time is:  12:00:00      PM"},
      {14, 5, 9, "Time is:  14:05:09      PM"},   {23, 59, 59, "Time is:  23:59:59      PM"},
      {9, 10, 7, "Time is:  09:10:07      AM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockTimeText(c.hour, c.minute, c.second), c.text);
  }
}

// The weekday is printed as passed, not derived from the date: 31 January 2026 is a Saturday, yet
// day 0 gives "Sun".
TEST(ClockLineTest, DateRowSeparatorDependsOnTheProgram) {
  struct Case {
    Program program;
    int dayOfWeek, month, day, year;
    const char* text;
  };
  constexpr Case cases[] = {
      {Program::logOff, 2, 12, 5, 1989, "Today is: Tue, Dec 5, 1989"},
      {Program::logIn, 2, 12, 5, 1989, "Today is: Tue - Dec 5, 1989"},
      {Program::logIn, 0, 1, 31, 2026, "Today is: Sun - Jan 31, 2026"},
      {Program::logOff, 6, 3, 9, 1990, "Today is: Sat, Mar 9, 1990"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockDateText(c.program, c.dayOfWeek, c.month, c.day, c.year), c.text);
  }
}

TEST(ClockLineTest, CalendarNames) {
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months count from 1 and the table from 0, hence m - 1; weekdays count from 0 and need no
  // shift.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(monthName(m), months[m - 1]);
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(dayName(d), days[d]);
  // A damaged record's month or day has no name.
  for (int m : {0, 13, -1, 255}) EXPECT_EQ(monthName(m), "");
  for (int d : {-1, 7}) EXPECT_EQ(dayName(d), "");
}

// The window of each program's form, at a fixed clock.
TEST(ClockLineTest, ShowClockLineDrawsEachProgramsWindow) {
  struct Case {
    Program program;
    int left, right;  // border columns
    uint8_t corner;
    const char* dateRow;
  };
  const Case cases[] = {
      {Program::logOff, 2, 41, 201, "Today is: Tue, Dec 5, 1989"},
      {Program::logIn, 1, 32, 218, "Today is: Tue - Dec 5, 1989"},
  };
  // Has to outlive the loop, since each showClockLine call reads the clock anew.
  const platform::test_directory::ScopedSetting clock("TALLIX_CLOCK", "1989-12-05 14:05:09");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateRow);
    platform::screen().videoMode = 3;
    startDisplay(c.program);
    showClockLine();
    EXPECT_EQ(platform::getCell(c.left, 1).ch, c.corner);
    EXPECT_NE(platform::getCell(c.right, 4).ch, ' ');
    // For the second program column 33 lay within the first one's bottom border, 2 to 41, so this
    // also shows that the earlier window is gone.
    EXPECT_EQ(platform::getCell(c.right + 1, 4).ch, ' ');
    const std::string timeRow = "Time is:  14:05:09      PM";
    // The border takes row 1 and the left column, so the text starts one column in, on screen row
    // 2.
    EXPECT_EQ(screenText(c.left + 1, c.left + static_cast<int>(timeRow.size()), 2), timeRow);
    const std::string dateRow = c.dateRow;
    EXPECT_EQ(screenText(c.left + 1, c.left + static_cast<int>(dateRow.size()), 3), dateRow);
    // The window stays open behind the text, which is not ended.
    EXPECT_EQ(platform::whereY(), 2);
    // The cursor counts from the window's own corner: after the 26 characters of the first date
    // row it stands at 27, whatever the left border's column.
    EXPECT_EQ(platform::whereX(), static_cast<int>(dateRow.size()) + 1);
  }
}

}  // namespace
}  // namespace screens
