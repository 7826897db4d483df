// The suite's signals.
#pragma once

namespace screens {

void playAlarm();  // opens every error dialog
void playCall();   // opens every drive prompt

}  // namespace screens
