#include "tallysum/menu/log_selection.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/mouse.h"
#include "tallysum/menu/engine_api.h"

namespace tallysum::menu {

namespace {

constexpr int kLineLength = 255;
constexpr std::string_view kPausePrompt = "Press any key to continue";
constexpr int kPanelRow = 21;  // the status panel below a later page

void dropWaitingKey() {
  if (!platform::keyPressed()) return;
  if (platform::readKey() == 0) (void)platform::readKey();
}

void pauseListing() {
  platform::writeLn(kPausePrompt);
  screens::waitForKeyOrClick();
}

// The listing pauses by rows, not by names: a long host name wraps over
// several rows of the narrow window, and no row may scroll out of it before
// the person has seen it.
struct ListingPage {
  const TotalsSettings& settings;  // on the status panel under a later page
  int unseenFrom = 1;              // the window row where what is not yet seen begins

  static int width() { return platform::screen().winX2 - platform::screen().winX1 + 1; }
  static int height() { return platform::screen().winY2 - platform::screen().winY1 + 1; }
  // How far the cursor goes down for a line and its line end.
  static int advance(size_t length) { return static_cast<int>(length) / width() + 1; }

  // Whether lines of these lengths, and the prompt after them, scroll only
  // rows that were seen.
  bool fits(std::initializer_list<size_t> lengths) const {
    int rows = advance(kPausePrompt.size());
    for (const size_t l : lengths) rows += advance(l);
    const int scrolled = platform::whereY() + rows - height();
    return scrolled < unseenFrom;
  }
  void write(const std::string& line) {
    const int scrolled = platform::whereY() + advance(line.size()) - height();
    platform::writeLn(line);
    if (scrolled > 0) unseenFrom -= scrolled;
  }
  // The pause of a full window; the listing goes on above the status panel.
  void next() {
    pauseListing();
    redrawScreen(settings);
    platform::window(1, 1, platform::kScreenColumns, kPanelRow - 1);
    unseenFrom = platform::whereY();
  }
};

}  // namespace

void useDefaultLogFile(TotalsSettings& settings) {
  settings.logFileName = "Logs.prm";
}

void chooseLogFile(TotalsSettings& s) {
  screens::openFrame(15, 10, 55, 15, screens::FrameStyle::single);
  platform::writeLn("Current File Name: " + s.logFileName);
  platform::writeLn();
  platform::writeLn("Enter new File name - End to exit");
  std::string line = platform::readLine(kLineLength);
  if (!line.empty() && line != "end" && line != "End" && line != "END") {
    if (line.find('.') == std::string::npos) line += ".prm";
    // Kept whole: a name cut to 12 characters would total another file.
    s.logFileName = line;
  }
  screens::clearFullScreen();
}

// The menu redraws the screen next, whatever the person chose.
void changeDrive(TotalsSettings&) {
  (void)screens::askValidDrive();
}
void changePath(TotalsSettings&) {
  (void)screens::askNewPath();
}

void listLogFiles(const TotalsSettings& settings, char drive) {
  dropWaitingKey();
  screens::openFrame(10, 10, 25, 23, screens::FrameStyle::single);
  ListingPage page{settings};
  page.write(std::string("Drive ") + drive + ":");
  platform::FileSearch search;
  platform::FoundFile found;
  // A drive that does not exist or cannot be read lists nothing, like an
  // empty one.
  if (platform::findFirst(std::string(1, drive) + ":*.prm", true, search, found) != 0) {
    page.write("No Files ");
    page.write(" found");
  } else {
    std::string name = found.name;
    for (;;) {
      if (!page.fits({name.size()})) page.next();
      page.write(name);
      if (platform::findNext(search, found) != 0) break;
      name = found.name + "  ";
    }
  }
  if (!page.fits({0})) page.next();
  platform::writeLn();
  pauseListing();
  screens::clearFullScreen();
}

}  // namespace tallysum::menu
