#include <cstdint>
#include <string>

#include "logon/flow.h"
#include "logon/flow_internal.h"
#include "logon/pick.h"
#include "logon/state.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "screens/frames.h"

namespace logon {

namespace {

constexpr size_t kPasswordLength = 8;
constexpr int kFileNameInput = 79;

constexpr platform::Tone kWrongPasswordTune[] = {{920, 25}, {750, 50}, {350, 100}, {1450, 24},
                                                 {2250, 5}, {450, 50}, {2430, 22}};

void drawPasswordPrompt(LogOnState& st) {
  screens::openFrame(10, 10, 45, 13, screens::FrameStyle::single);
  platform::write("Current File ");
  screens::highlightColors();
  platform::write(st.configFileName);
  platform::writeLn();
  screens::normalColors();
  platform::write("Use ");
  screens::highlightColors();
  platform::write("ALT-L");
  screens::normalColors();
  platform::write(" to load a different file");
  platform::writeLn();
  platform::write("Enter Password: ");
}

enum class PasswordEntry { typed, switchedFile, switchDeclined };

// Reads up to eight characters, showing only a "*" for each key. What
// comes of a switch of file other than going on is in next.
PasswordEntry readPassword(LogOnState& st, std::string& typed, Next& next) {
  typed.clear();
  for (;;) {
    const uint8_t key = platform::readKey();
    if (key == 0) {
      const uint8_t code = platform::readKey();
      platform::clrScr();
      if (code == platform::key::kAltL) {
        next = askNewConfigFile(st);
        return st.progress.configLoaded ? PasswordEntry::switchedFile
                                        : PasswordEntry::switchDeclined;
      }
      // Any other extended key ends the entry with a password of blanks.
      typed.assign(kPasswordLength, ' ');
    } else if (key != platform::key::kReturn) {
      typed += static_cast<char>(key);
    }
    platform::write("*");
    if (key == platform::key::kReturn || typed.size() >= kPasswordLength) {
      return PasswordEntry::typed;
    }
  }
}

}  // namespace

Next askPassword(LogOnState& st) {
  for (;;) {
    drawPasswordPrompt(st);
    std::string typed;
    Next next;
    const PasswordEntry entry = readPassword(st, typed, next);
    if (!next.goesOn()) return next;
    if (entry == PasswordEntry::switchedFile) return Next::goOn();
    // An empty file name at the switch loads nothing: the locked file still
    // asks for its password.
    if (entry == PasswordEntry::switchDeclined) continue;
    if (passwordMatches(typed, st.passwordField)) break;
    playWrongPasswordTune();
  }
  platform::window(9, 9, 46, 14);
  platform::clrScr();
  return Next::goOn();
}

void playWrongPasswordTune() {
  platform::playTones(kWrongPasswordTune);
}

Next askNewConfigFile(LogOnState& st) {
  screens::openFrame(18, 10, 58, 16, screens::FrameStyle::double_);
  platform::writeLn("You have selected to load a new file.");
  platform::writeLn("Please enter the file name with the path if it is different");
  platform::writeLn();
  platform::write("File Name: ");
  const std::string name = platform::readLine(kFileNameInput);
  if (name.empty()) {
    if (st.progress.configLoaded) {
      st.selectedName = 1;
      st.selectedUse = 1;
      redrawPickScreen(st);
    } else {
      // No pick screen to go back to yet: the caller's prompt comes again.
      platform::window(17, 9, 59, 17);
      platform::clrScr();
    }
    return Next::goOn();
  }
  platform::writeLn();
  st.configFileName = withConfigExtension(name, ".CNF");
  st.selectedUse = 1;
  st.selectedName = 1;
  st.nameCount = 0;
  st.useCount = 0;
  if (Next next = loadConfiguration(st); !next.goesOn()) return next;
  redrawPickScreen(st);
  return Next::goOn();
}

}  // namespace logon
