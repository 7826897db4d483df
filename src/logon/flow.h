// LOG-IN's run from start to end: start-up, title, clock check, the
// still-logged-on check, the configuration with its password, and the accept.
// Each step gives back what comes next (Next); the loop over configuration
// files is runLogIn's: another file loaded at a prompt shows the pick screen
// again from there.
#pragma once
#include "logon/state.h"
#include "platform/program.h"
#include "screens/directories.h"
#include "screens/log_files.h"

namespace logon {

// What a step of LOG-IN gave: go on, the pick screen again (another
// configuration was loaded from a prompt), or the end with this ending.
struct [[nodiscard]] Next {
  enum class Kind { goOn, pickAgain, leave };
  Kind kind = Kind::goOn;
  platform::Ending ending{};

  static Next goOn() { return {}; }
  static Next pickAgain() { return {Kind::pickAgain, {}}; }
  static Next leave(platform::Ending ending) { return {Kind::leave, std::move(ending)}; }
  bool goesOn() const { return kind == Kind::goOn; }
};

// The whole run; its ending goes to platform::endProgram.
platform::Ending runLogIn();
void showLogOnTitle();
// The clock check and the clock line.
void checkClockAndShow();
Next checkStillLoggedOn(LogOnState& st);
Next loadConfiguration(LogOnState& st);
// Clock check, pick screen, key legend, pick loop; gives pickAgain or leave.
Next pickSequence(LogOnState& st);
// Goes on only when the typed-entry prompts ran; otherwise the entry is
// written and the run ends.
Next acceptEntry(LogOnState& st, bool acceptedInComment, bool noDesktop);
// The entry written to LOGS.TMP, and LOGS1.BAT after it: should that
// fail, the entry is taken back before the program ends with the error.
Next writeOpenRecord(LogOnState& st, screens::OpenRecordFile& written);
// The leaving screen of a log-on: cleared, with who is logged on for what
// on the row above the last, where the cursor is left.
void showLoggedOn(LogOnState& st);
platform::Ending writeDesktopBatch(LogOnState& st, const screens::OpenRecordFile& written);
Next askPassword(LogOnState& st);
void playWrongPasswordTune();
Next askNewConfigFile(LogOnState& st);

// LOG-IN's form of the drive prompts: after the prompt the key legend is
// drawn again, "X" leaves, and ALT-L loads another configuration file (the
// pick screen again) or, when none was loaded, goes on with the prompt.
Next askDriveAndPath(LogOnState& st, const screens::PromptLines& lines);
Next waitForDiskSpace(LogOnState& st);

}  // namespace logon
