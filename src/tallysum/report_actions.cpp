#include "tallysum/report_actions.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/report_file.h"
#include "platform/screen.h"
#include "reports/dif.h"
#include "reports/figures.h"
#include "reports/report.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "screens/printer_dialog.h"
#include "screens/sounds.h"
#include "tallysum/program.h"
#include "tallysum/settings.h"
#include "tallysum/suite_files.h"

namespace tallysum {

namespace {

constexpr int kAtSign = 64;

// Where one report goes: only a report to the screen pauses between pages,
// and one to the printer is laid out for paper.
enum class ReportTo { screen, printer, file };

// One report in the interactive program: the writer and the screen's part
// (page pauses, the printer's and the temporary file's messages).
struct ScreenReport {
  reports::ReportWriter writer;
  ReportTo target = ReportTo::file;
  int linesSincePause = 0;
  bool noMorePauses = false;
  const TotalsSettings* settings = nullptr;  // on the panel after a pause
};

// The page pause of a screen report: "@" lets the rest run through.
int pauseReportPage(ScreenReport& r) {
  if (const int error = r.writer.channel->flush()) return error;
  platform::write("Press any key to continue ");
  const uint8_t key = platform::readKey();
  if (key == kAtSign) {
    platform::window(1, 1, platform::kScreenColumns, platform::kScreenRows);
    platform::clrScr();
    r.noMorePauses = true;
  } else if (key == 0) {
    (void)platform::readKey();
  }
  if (!r.noMorePauses) redrawScreen(*r.settings);
  r.linesSincePause = 0;
  return 0;
}

// A block's entries, on the main thread: the messages of a printer report
// and of a DIF export's temporary file (the same on the screen whether
// written for each entry or once), and a page pause after every page of a
// screen report.
int screenBlock(void* context, const logs::ScanBlock& block) {
  auto& r = *static_cast<ScreenReport*>(context);
  reports::ReportChannel& channel = *r.writer.channel;
  if (r.writer.type == reports::OutputType::dif) {
    r.writer.difRecordCount += block.entries;
    platform::gotoXY(1, 1);
    platform::writeLn("Writing to Temp File");
    platform::showScreen();
  }
  if (r.writer.type == reports::OutputType::shortReport && r.writer.printer) {
    platform::gotoXY(20, 10);
    platform::write("Outputing Information to the Printer!");
  }
  const int limit = r.writer.type == reports::OutputType::shortReport  ? 15
                    : r.writer.type == reports::OutputType::longReport ? 5
                                                                       : -1;
  if (r.target != ReportTo::screen || limit < 0 || block.ends == nullptr)
    return channel.writeBlock(block.bytes, block.size);
  size_t from = 0;
  for (uint64_t i = 0; i < block.entries && !r.noMorePauses; ++i) {
    if (++r.linesSincePause <= limit) continue;
    const size_t end = block.ends[i];
    if (const int error = channel.writeBlock(block.bytes + from, end - from)) return error;
    from = end;
    if (const int error = pauseReportPage(r)) return error;
  }
  return channel.writeBlock(block.bytes + from, block.size - from);
}

struct Outcome {
  int error = 0;
  bool readError = false;
  uint64_t difRecords = 0;  // the groups a DIF export's temporary file holds
  uint64_t entries = 0;     // written to the channel
  int lineRow = 0;          // the screen row of the line shown during the scan
};

// The scan of an open log to an open channel, up to the TOTAL line. The
// line (if any) stays on the redrawn screen while the scan runs.
Outcome runTotals(const TotalsSettings& s, logs::RecordSource& source,
                  reports::ReportChannel& channel, ReportTo target, std::string_view line = {}) {
  ScreenReport report;
  report.writer = {&channel, s.outputType, target == ReportTo::printer, 0};
  report.target = target;
  report.settings = &s;
  redrawScreen(s);
  const int lineRow = platform::whereY();
  if (!line.empty()) platform::writeLn(line);
  // Seen while the scan runs, not only at its end.
  platform::showScreen();
  logs::BlockSink sink = reports::reportBlockSink(report.writer);
  sink.write = screenBlock;
  sink.context = &report;
  sink.markEntries = target == ReportTo::screen;
  logs::ScanTotals totals;
  Outcome out;
  out.error = logs::runBlockScan(s, source, logs::planScan(source), sink, totals, &out.readError);
  if (out.error == 0) {
    platform::writeLn();
    out.error = reports::writeTotalLine(channel, totals);
    if (out.error == 0) out.error = channel.flush();
  }
  out.difRecords = report.writer.difRecordCount;
  out.entries =
      s.outputType == reports::OutputType::dif ? report.writer.difRecordCount : totals.selected;
  out.lineRow = lineRow;
  return out;
}

// When a file is complete, the row that said it was being written says how
// many entries it holds and its full name.
void showFileWritten(uint64_t entries, const std::string& name, int row) {
  const int x = platform::whereX(), y = platform::whereY();
  platform::gotoXY(1, row);
  platform::clrEol();
  platform::write(reports::entriesText(entries) + " written to " + name);
  platform::gotoXY(x, y);
}

void waitAtTheEnd(const TotalsSettings& settings) {
  if (settings.outputType == reports::OutputType::dif) return;
  platform::write("Press any key to continue ");
  screens::waitForKeyOrClick();
}

// A log that cannot be read ends the program, as a failed file operation
// that no dialog covers does; nothing half-written stays.
void endOnReadError(const Outcome& out, platform::OutputFile* file) {
  if (!out.readError) return;
  if (file) file->discard();
  platform::fatalError(out.error);
}

std::string errorText(int dosError) {
  return "Error " + std::to_string(dosError) + ": " + platform::dosErrorText(dosError);
}

// The host file of a typed name; false (with the frame shown) when it may
// not be written.
bool writableTarget(const TotalsSettings& settings, const std::string& name,
                    const logs::RecordSource& source, std::string& host) {
  if (const int error = platform::hostPathOfDosName(name, host)) {
    showFileError(settings, name, errorText(error));
    return false;
  }
  if (const std::string refusal = targetRefusal(host, source); !refusal.empty()) {
    showFileError(settings, name, refusal);
    return false;
  }
  return true;
}

// A report to a file or a device typed as a file name.
void reportToNamedFile(const TotalsSettings& settings, const std::string& name) {
  logs::RecordSource source;
  if (!openLogFile(settings, source)) return;
  if (platform::isDeviceName(name)) {
    platform::DosFile device;
    if (const int error = platform::createFile(device, name))
      return showFileError(settings, name, errorText(error));
    reports::ReportChannel channel(reports::writeToDosFile, &device);
    const Outcome out =
        runTotals(settings, source, channel, ReportTo::file, "Writing information to " + name);
    endOnReadError(out, nullptr);
    const int closed = platform::closeFile(device);
    if (out.error || closed)
      return showFileError(settings, name, errorText(out.error ? out.error : closed));
    showFileWritten(out.entries, name, out.lineRow);
    return waitAtTheEnd(settings);
  }
  std::string host;
  if (!writableTarget(settings, name, source, host)) return;
  platform::OutputFile file;
  if (const int error = file.createHost(host)) {
    const std::string fifo = fifoWithoutReader(host, error);
    return showFileError(settings, name, fifo.empty() ? errorText(error) : fifo);
  }
  reports::ReportChannel channel(reports::writeToOutputFile, &file);
  const Outcome out =
      runTotals(settings, source, channel, ReportTo::file, "Writing information to " + name);
  endOnReadError(out, &file);
  const int error = out.error ? out.error : file.commit();
  if (error) {
    file.discard();
    return showFileError(settings, name, errorText(error));
  }
  showFileWritten(out.entries, platform::expandPath(name), out.lineRow);
  waitAtTheEnd(settings);
}

}  // namespace

void showFileError(const TotalsSettings& settings, const std::string& name,
                   const std::string& problem) {
  screens::openFrame(20, 10, 60, 15, screens::FrameStyle::single);
  screens::playAlarm();
  screens::highlightColors();
  platform::writeLn("A file error has occured ");
  screens::normalColors();
  platform::writeLn(name.substr(0, 41));
  platform::writeLn(problem.substr(0, 41));
  platform::writeLn();
  platform::write("Press any key to continue");
  screens::waitForKeyOrClick();
  redrawScreen(settings);
}

bool openLogFile(const TotalsSettings& s, logs::RecordSource& source) {
  source.logs.clear();
  for (;;) {
    platform::RecordReader log;
    if (log.openDos(s.logFileName, records::kLogRecordSize) == 0) {
      source.logs.push_back(std::move(log));
      return true;
    }
    screens::highlightColors();
    if (screens::askDriveAndPath(screens::fileNotFoundLines(s.logFileName)) ==
        screens::PromptOutcome::exit)
      return false;
    if (screens::askNewPath()) redrawScreen(s);
  }
}

std::string askOutputFileName() {
  if (platform::keyPressed()) (void)platform::readAnswerKey();
  screens::openFrame(15, 10, 70, 15, screens::FrameStyle::single);
  const std::string_view heading = "Write TALLIX information to Disk File";
  screens::highlightColors();
  platform::gotoXY((45 - static_cast<int>(heading.size())) / 2, 1);
  platform::write(heading);
  screens::normalColors();
  platform::writeLn();
  platform::writeLn();
  platform::write("Enter a file name ");
  std::string name = platform::readLine(255);
  screens::clearFullScreen();
  return name;
}

void reportToScreen(TotalsSettings& settings) {
  logs::RecordSource source;
  if (!openLogFile(settings, source)) return;
  platform::DosFile console;
  (void)platform::openFile(console, "CON", platform::OpenMode::readWrite);
  // Each piece goes on at once, so that a page is whole at its pause.
  reports::ReportChannel channel(reports::writeToDosFile, &console, 0);
  const Outcome out = runTotals(settings, source, channel, ReportTo::screen);
  endOnReadError(out, nullptr);
  (void)platform::closeFile(console);
  waitAtTheEnd(settings);
}

void reportToPrinter(TotalsSettings& settings) {
  // A job the spooler refused brings the printer dialog back.
  bool again = true;
  while (again && screens::awaitPrinter()) {
    again = false;
    logs::RecordSource source;
    if (openLogFile(settings, source)) {
      platform::DosFile printer;
      if (const int error = platform::createFile(printer, "Lpt1")) {
        showFileError(settings, "LPT1", errorText(error));
      } else {
        reports::ReportChannel channel(reports::writeToDosFile, &printer);
        const Outcome out = runTotals(settings, source, channel, ReportTo::printer);
        endOnReadError(out, nullptr);
        const int closed = platform::closeFile(printer);
        if (!out.error && closed == platform::dosError::kPrinterRefused) {
          again = true;
        } else if (out.error || closed) {
          showFileError(settings, "LPT1", errorText(out.error ? out.error : closed));
        } else {
          waitAtTheEnd(settings);
        }
      }
    }
  }
}

void reportToFile(TotalsSettings& settings) {
  const std::string name = askOutputFileName();
  if (name.empty()) return redrawScreen(settings);
  reportToNamedFile(settings, name);
}

void chooseShort(TotalsSettings& settings) {
  settings.outputType = reports::OutputType::shortReport;
}
void chooseLong(TotalsSettings& settings) {
  settings.outputType = reports::OutputType::longReport;
}

namespace {

// The temporary file read back into the DIF file, which is written beside
// its name and put in place when whole.
int convertTempToDifFile(const TotalsSettings& settings, const std::string& tempHost,
                         uint64_t difRecords, const std::string& difHost) {
  screens::clearFullScreen();
  showStatusPanel(settings);
  platform::gotoXY(1, 1);
  platform::write("Converting to DIF Format now");
  platform::showScreen();
  platform::RecordReader temp;
  if (const int error = temp.openHost(tempHost, 1)) return error;
  platform::OutputFile dif;
  if (const int error = dif.createHost(difHost)) return error;
  reports::ReportChannel channel(reports::writeToOutputFile, &dif);
  int error = reports::convertTempToDif(temp, difRecords, channel);
  if (error == 0) error = dif.commit();
  return error;
}

void difExportTo(const TotalsSettings& settings, const reports::DifNames& names) {
  logs::RecordSource source;
  if (!openLogFile(settings, source)) return;
  if (platform::isDeviceName(names.temp) || platform::isDeviceName(names.dif))
    return showFileError(settings, names.dif, "is a device, not a file");
  std::string tempHost, difHost;
  if (!writableTarget(settings, names.temp, source, tempHost) ||
      !writableTarget(settings, names.dif, source, difHost))
    return;
  // Made new, never over a file of the user's, and gone however the export
  // ends: a signal, a failed read or write, or the end of the conversion.
  platform::OutputFile temp;
  if (const int error = temp.createTemporary(tempHost))
    return showFileError(settings, names.temp,
                         error == platform::dosError::kFileExists
                             ? "is there already: choose another name"
                             : errorText(error));
  reports::ReportChannel channel(reports::writeToOutputFile, &temp);
  const Outcome out =
      runTotals(settings, source, channel, ReportTo::file, "Writing information to " + names.temp);
  endOnReadError(out, &temp);
  int error = out.error;
  if (error == 0) error = convertTempToDifFile(settings, tempHost, out.difRecords, difHost);
  temp.discard();
  if (error) {
    const std::string fifo = fifoWithoutReader(difHost, error);
    return showFileError(settings, names.dif, fifo.empty() ? errorText(error) : fifo);
  }
  // On the row of "Converting to DIF Format now", with a wait to read it.
  platform::gotoXY(1, 2);
  showFileWritten(out.entries, platform::expandPath(names.dif), 1);
  platform::write("Press any key to continue ");
  screens::waitForKeyOrClick();
}

}  // namespace

void exportDif(TotalsSettings& s) {
  s.outputType = reports::OutputType::dif;
  const std::string name = askOutputFileName();
  if (name.empty()) {
    redrawScreen(s);
  } else {
    difExportTo(s, reports::difNames(name));
  }
  // A DIF export never stays selected.
  s.outputType = reports::OutputType::shortReport;
}

}  // namespace tallysum
