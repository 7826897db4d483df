// The suite's signals.
#pragma once

namespace common {

void playAlarm();  // opens every error dialog
void playCall();   // opens every drive prompt

}  // namespace common
