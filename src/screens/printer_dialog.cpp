/*
 * Asks the printer for its status and, while it is not ready, holds the user in a dialog that is
 * drawn again after each key. awaitPrinter drives the loop: it takes a reading through
 * printerStatus, draws the frame and message for a failing one, then lets the answer key choose
 * between another reading and giving up.
 */
#include "screens/printer_dialog.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/screen.h"
#include "screens/frames.h"
#include "screens/sounds.h"

namespace screens {

namespace {

constexpr uint8_t kDc4 = 20;

void drawPrinterError(int status) {
  const Rect& r = form().printerFrame;
  if (form().printerAlert) {
    openAlertFrame(r.x1, r.y1, r.x2, r.y2);
  } else {
    openFrame(r.x1, r.y1, r.x2, r.y2, FrameStyle::single);
  }
  playAlarm();
  highlightColors();
  platform::writeLn("A Printer error has occured ");
  platform::writeLn("You selected output to printer");
  platform::writeLn();
  normalColors();
  platform::writeLn(printerStatusMessage(status));
  platform::writeLn();
  platform::writeLn("Correct and Press any key to continue");
  platform::writeLn("Enter \"X\" to exit and not print");
  platform::write(": :");
  // ": :" leaves the cursor behind the second colon; two backspaces put it on the blank between
  // them, where the answer belongs.
  platform::writeChar(platform::key::kBackspace);
  platform::writeChar(platform::key::kBackspace);
}

}  // namespace

int printerStatus() {
  int status = platform::printerStatusByte();
  if (status == kPrinterNotBusy) {
    // "Not busy" without "selected": a DC4 is sent and a second reading
    // decides.
    platform::printerSendByte(kDc4);
    status = platform::printerStatusByte();
  }
  return status;
}

const char* printerStatusMessage(int status) {
  // Whole values are compared, not bits, so a combination such as 96 (64 + 32) falls to the
  // default.
  switch (status) {
    case 161:
      return "Printer is Busy";
    case 0:
      return "Printer is OFF LINE";
    case 64:
      return "Printer is OFF";
    case 32:
      return "Paper is OUT";
    default:
      return "An unknown printer error occurred";
  }
}

bool awaitPrinter() {
  for (;;) {
    const int status = printerStatus();
    // 128 gets here only as a second reading, after the DC4, and is then accepted like 144.
    if (status == kPrinterNotBusy || status == kPrinterReady) return true;
    drawPrinterError(status);
    const uint8_t key = platform::readAnswerKey();
    if (key == 'X' || key == 'x') return false;
  }
}

}  // namespace screens
