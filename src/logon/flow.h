// LOG-IN's run from start to end: start-up, title, clock check, the
// still-logged-on check, the configuration with its password, and the accept.
#pragma once

namespace logon {

[[noreturn]] void runLogIn();
void showLogOnTitle();
// The clock check and the clock line.
void checkClockAndShow();
void checkStillLoggedOn();
void loadConfiguration();
// Clock check, pick screen, key legend, pick loop; never returns.
[[noreturn]] void pickSequence();
// Returns only when the typed-entry prompts ran; otherwise ends the program.
void acceptEntry(bool acceptedInComment, bool noDesktop);
void writeOpenRecord();
[[noreturn]] void writeDesktopBatch();
void askPassword();
void playWrongPasswordTune();
void askNewConfigFile();

}  // namespace logon
