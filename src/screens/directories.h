// The program's own directory and the start directory, the free-space check
// and the drive and path prompt.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/process_state.h"

namespace screens {

using platform::Directories;
using platform::directories;

void enterProgramDirectory();

using PromptLines = std::array<std::string, 5>;
// What the person chose at a drive prompt. "X" is leave in LOG-IN and
// LOG-OFF: the program ends (quitEnding). TALLYSUM gets exit, with the screen
// cleared, and gives up its file operation. ALT-L at LOG-IN's prompt is
// changeFile, with the prompt's frame cleared: the caller loads another
// configuration, or goes on with resumeDriveAndPath when none was loaded.
enum class PromptOutcome { driveChosen, exit, leave, changeFile };
[[nodiscard]] PromptOutcome askDriveAndPath(const PromptLines& lines);
// After a changeFile that loaded nothing: the prompt in its frame again, at
// the path of the drive it showed.
[[nodiscard]] PromptOutcome resumeDriveAndPath(int drive);
// The disk-full prompt until the current drive has room: driveChosen then,
// or the prompt's other outcome at once.
[[nodiscard]] PromptOutcome waitForDiskSpace();
// Its parts: room on the current drive; the alarm before the prompt (in
// the forms that have one); the prompt's lines.
bool diskHasRoom();
void showDiskFullAlarm();
PromptLines diskFullLines();
// TALLYSUM: another directory of the current drive. True when one was typed
// (whether or not it could be made current): the caller redraws its screen;
// after RETURN alone the frame stays.
bool askNewPath();
// TALLYSUM: the drive prompt with the drive lines only.
[[nodiscard]] PromptOutcome askValidDrive();
// "Valid Drives:  C/D ": the mapped drive letters, as the prompts show them.
std::string validDrivesLine();
// The five lines of the file-not-found prompt for a file's name.
PromptLines fileNotFoundLines(std::string_view fileName);
std::string withLeadingBackslash(std::string_view path);

}  // namespace screens
