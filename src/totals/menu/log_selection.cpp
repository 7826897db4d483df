#include "totals/menu/log_selection.h"

#include <string>

#include "common/directories.h"
#include "common/frames.h"
#include "common/mouse.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "totals/menu/engine_api.h"

namespace totals::menu {

namespace {

constexpr int kLineLength = 255;
constexpr int kNamesPerPage = 11;  // after the first page's first name

void dropWaitingKey() {
  if (!platform::keyPressed()) return;
  if (platform::readKey() == 0) (void)platform::readKey();
}

void pauseListing() {
  platform::writeLn("Press any key to continue");
  common::waitForKeyOrClick();
}

}  // namespace

void useDefaultLogFile() {
  totalsSettings().logFileName = "Logs.prm";
}

void chooseLogFile() {
  TotalsSettings& s = totalsSettings();
  common::openFrame(15, 10, 55, 15, common::FrameStyle::single);
  platform::writeLn("Current File Name: " + s.logFileName);
  platform::writeLn();
  platform::writeLn("Enter new File name - End to exit");
  std::string line = platform::readLine(kLineLength);
  if (!line.empty() && line != "end" && line != "End" && line != "END") {
    if (line.find('.') == std::string::npos) line += ".prm";
    // Kept whole: a name cut to 12 characters would total another file.
    s.logFileName = line;
  }
  common::clearFullScreen();
}

// The menu redraws the screen next, whatever the person chose.
void changeDrive() {
  (void)common::askValidDrive();
}
void changePath() {
  (void)common::askNewPath();
}

void listLogFiles(char drive) {
  dropWaitingKey();
  common::openFrame(10, 10, 25, 23, common::FrameStyle::single);
  platform::write("Drive ");
  platform::writeChar(static_cast<uint8_t>(drive));
  platform::writeLn(":");
  platform::FileSearch search;
  platform::FoundFile found;
  // A drive that does not exist or cannot be read lists nothing, like an
  // empty one.
  if (platform::findFirst(std::string(1, drive) + ":*.prm", true, search, found) != 0) {
    platform::writeLn("No Files ");
    platform::writeLn(" found");
  } else {
    platform::writeLn(found.name);
    int counter = 0;
    while (platform::findNext(search, found) == 0) {
      platform::writeLn(found.name + "  ");
      if (++counter > kNamesPerPage - 1) {
        pauseListing();
        counter = 0;
        redrawScreen();
      }
    }
  }
  platform::writeLn();
  pauseListing();
  common::clearFullScreen();
}

}  // namespace totals::menu
