#include "logoff/logoff.h"
#include "logs/elapsed.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "screens/clock_line.h"
#include "screens/frames.h"
#include "screens/printer_dialog.h"

namespace logoff {

namespace {

std::string stampText(const platform::Stamp& s) {
  return screens::monthName(s.month) + " " + std::to_string(s.day) + "," + std::to_string(s.year) +
         "  " + screens::twoDigits(s.hour) + ":" + screens::twoDigits(s.minute) + ":" +
         screens::twoDigits(s.second);
}

// False for a job the print spooler refused; any other failure ends the run.
bool printLines(const EntryTotalLines& lines) {
  platform::DosFile printer;
  if (const int error = platform::createFile(printer, "lpt1")) platform::fatalError(error);
  for (const std::string& line : lines) {
    if (const int error = platform::writeText(printer, line + "\r\n")) platform::fatalError(error);
  }
  const int error = platform::closeFile(printer);
  if (error == platform::dosError::kPrinterRefused) return false;
  if (error) platform::fatalError(error);
  return true;
}

// Each line on its own row of the window, cut at its right edge: a line
// that reached the edge and then ended would scroll the window.
void showLine(int row, const std::string& line) {
  platform::gotoXY(1, row);
  platform::write(line.substr(0, kEntryWindowColumns));
}

}  // namespace

EntryTotalLines entryTotalLines(const records::LogRecord& r, int64_t total) {
  const int64_t hours = total / 3600;
  const int64_t minutes = (total - hours * 3600) / 60;
  const int64_t seconds = total - hours * 3600 - minutes * 60;
  // " ON:" and "OFF:" end in the same column.
  // Not cut: an entry left open for weeks has a longer hours line, and paper
  // must show every digit.
  return {
      " TOTAL TIME FOR: " + r.name.str() + "   Use: " + r.use.str(),
      " " + r.comment.str(),
      "*** Total Secs: " + std::to_string(total),
      " Hours: " + std::to_string(hours) + "     Minutes: " + std::to_string(minutes) +
          "    Seconds: " + std::to_string(seconds),
      " ON:  " + stampText(r.logOn),
      "OFF:  " + stampText(r.logOff),
  };
}

bool printRequested(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const std::string& first = arguments.front();
  return first == "p" || first == "P" || first == "/P";
}

void showEntryTotal(const records::LogRecord& record) {
  screens::openFrame(2, 8, 44, 14, screens::FrameStyle::double_);
  platform::clrScr();
  screens::normalColors();
  const int64_t total = logs::elapsedSecondsAtLogOff(record);
  const EntryTotalLines lines = entryTotalLines(record, total);
  showLine(1, lines[0]);
  showLine(2, lines[1]);
  if (total <= 0) {
    showDateTimeError(DateTimeErrorCode::notPositiveTime);
    return;
  }
  // Row 3 stays empty on the screen.
  for (int i = 2; i < 6; ++i) showLine(i + 2, lines[i]);

  if (!printRequested(platform::programArguments())) return;
  // Given up ("X"): nothing printed, and the entry is moved all the same.
  // A job the spooler refused brings the dialog back.
  while (screens::awaitPrinter() && !printLines(lines)) {
  }
}

}  // namespace logoff
