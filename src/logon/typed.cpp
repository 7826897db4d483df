// The typed entries: a name or a use typed in place of the "Other1"
// placeholder when it is accepted.
#include <algorithm>
#include <string>
#include <string_view>

#include "logon/pick.h"
#include "logon/state.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "records/counted_string.h"
#include "screens/frames.h"

namespace logon {

namespace {

constexpr std::string_view kPlaceholder = "Other1";
constexpr int kEntryLength = 8;

bool holdsPlaceholder(const Entry& entry) {
  return entry.str().find(kPlaceholder) != std::string::npos;
}

struct PromptTexts {
  std::string_view selected, request, field;
};

// Asks until a text is confirmed or none is given; the confirmed text, padded
// to 8, replaces the entry for the rest of the run (the file keeps Other1).
void askTypedEntry(LogOnState& st, const PromptTexts& texts, Entry& entry) {
  for (;;) {
    screens::openFrame(18, 10, 58, 16, screens::FrameStyle::double_);
    platform::writeLn(texts.selected);
    platform::writeLn(texts.request);
    platform::writeLn();
    platform::write(texts.field);
    const std::string typed = platform::readLine(kEntryLength);
    // Blanks alone are no entry: eight blanks mean "unused" in the lists.
    if (typed.find_first_not_of(' ') == std::string::npos) break;
    const std::string padded = records::padTo(typed, kEntryLength);
    platform::writeLn();
    platform::write("Is this correct? [Y]");
    const uint8_t answer = platform::readAnswerKey();
    if (answer == 'Y' || answer == 'y' || answer == platform::key::kReturn) {
      entry.assign(padded);
      break;
    }
  }
  redrawPickScreen(st);
}

}  // namespace

bool checkOtherEntries(LogOnState& st) {
  const Entry& name = st.nameList[std::clamp(st.selectedName, 1, records::kListEntries) - 1];
  const Entry& use = st.useList[std::clamp(st.selectedUse, 1, records::kListEntries) - 1];
  if (!holdsPlaceholder(name) && !holdsPlaceholder(use)) return true;
  if (st.selectedName == st.nameCount && holdsPlaceholder(name)) askTypedName(st);
  if (st.selectedUse == st.useCount && holdsPlaceholder(use)) askTypedUse(st);
  return false;
}

void askTypedName(LogOnState& st) {
  askTypedEntry(st, {"You selected OTHER1 for the name", "Please enter a name", "Name: "},
                st.nameList[st.selectedName - 1]);
}

void askTypedUse(LogOnState& st) {
  askTypedEntry(st, {"You selected OTHER1 for the use", "Please enter a use", "Use: "},
                st.useList[st.selectedUse - 1]);
}

}  // namespace logon
