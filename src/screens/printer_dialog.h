// Printer status and the dialog that waits for a ready printer.
#pragma once

namespace screens {

inline constexpr int kPrinterNotBusy = 128, kPrinterReady = 144;
int printerStatus();  // sends DC4 and reads again when the status is 128
// True when the printer is ready, false when the user pressed "X"; the
// caller prints only on true.
[[nodiscard]] bool awaitPrinter();
// The dialog's message for a status that is not ready.
const char* printerStatusMessage(int status);

}  // namespace screens
