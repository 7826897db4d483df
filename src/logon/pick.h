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

void drawPickScreen();
void redrawPickScreen();
void drawKeyLegend();
// Gives pickAgain or leave.
Next runPickLoop();
enum class PickList { names, uses };
enum class PickDirection { previous, next };
void movePickSelection(PickList list, PickDirection direction);

// True when the accept may go on; false after the typed-entry prompts.
bool checkOtherEntries();
void askTypedName();
void askTypedUse();
Next editComment(PickFlags& flags);

}  // namespace logon
