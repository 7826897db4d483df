// The name and use pick screen, the typed entries that replace "Other1", and
// the comment field.
#pragma once
#include "logon/flow.h"

namespace logon {

enum class PickField { nameField = 1, useField = 2, commentField = 3 };

// Flags of one run of the pick loop.
struct PickFlags {
  bool acceptPending = false;
  bool noDesktop = false;
  bool loadFilePending = false;
  bool mouseSettle = false;
};

void drawPickScreen(LogOnState& st);
void redrawPickScreen(LogOnState& st);
void drawKeyLegend();
// Gives pickAgain or leave.
Next runPickLoop(LogOnState& st);
enum class PickList { names, uses };
enum class PickDirection { previous, next };
void movePickSelection(LogOnState& st, PickList list, PickDirection direction);

// True when the accept may go on; false after the typed-entry prompts.
bool checkOtherEntries(LogOnState& st);
void askTypedName(LogOnState& st);
void askTypedUse(LogOnState& st);
Next editComment(LogOnState& st, PickFlags& flags);

}  // namespace logon
