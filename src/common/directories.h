// The program's own directory and the start directory, the free-space check
// and the drive and path prompt.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace common {

struct Directories {
  std::string startDirectory;    // "C:\WORK\" (final backslash)
  std::string programDirectory;  // "C:\LOGS\"; reused by the prompts
};
Directories& directories();

void enterProgramDirectory();
void returnToStartDirectory();
void waitForDiskSpace();

using PromptLines = std::array<std::string, 5>;
// What the person chose at a drive prompt. "X" ends LOG-IN and LOG-OFF
// there; TALLYSUM gets exit, with the screen cleared, and gives up its file
// operation.
enum class PromptOutcome { driveChosen, exit };
PromptOutcome askDriveAndPath(const PromptLines& lines);
// TALLYSUM: another directory of the current drive. True when one was typed
// (whether or not it could be made current): the caller redraws its screen;
// after RETURN alone the frame stays.
bool askNewPath();
// TALLYSUM: the drive prompt with the drive lines only.
PromptOutcome askValidDrive();
// "Valid Drives:  C/D ": the mapped drive letters, as the prompts show them.
std::string validDrivesLine();
// The five lines of the file-not-found prompt for a file's name.
PromptLines fileNotFoundLines(std::string_view fileName);
std::string withLeadingBackslash(std::string_view path);

// LOG-IN's additions to the prompt: ALT-L loads another configuration, and
// the clean-up redraws the key legend.
struct LogInPromptHooks {
  void (*loadNewFile)() = nullptr;
  void (*redrawLegend)() = nullptr;
};
void setLogInPromptHooks(LogInPromptHooks hooks);

}  // namespace common
