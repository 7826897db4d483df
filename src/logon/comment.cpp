// The comment field: up to 40 characters edited in the comment box, ended by
// Return, an extended key or a mouse button.
#include <cstdint>
#include <string>

#include "logon/flow.h"
#include "logon/pick.h"
#include "logon/state.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "screens/directories.h"
#include "screens/frames.h"
#include "screens/mouse.h"

namespace logon {

namespace {

namespace key = platform::key;

constexpr size_t kCommentLength = 40;
constexpr size_t kWarnFrom = 39;  // the bell warns of the end of the field

struct CommentKey {
  bool extended = false;
  uint8_t code = 0;
};

CommentKey readCommentKey(PickFlags& flags) {
  if (screens::mouse().mousePresent) {
    for (;;) {
      if (screens::readMouse().pressed) {
        flags.mouseSettle = true;
        return {false, key::kReturn};
      }
      if (platform::keyPressed()) break;
    }
  }
  const uint8_t first = platform::readKey();
  if (first != 0) return {false, first};
  return {true, platform::readKey()};
}

// Row 2 of the box shows text alone.
void showComment(const std::string& text) {
  platform::gotoXY(1, 2);
  platform::write(std::string(kCommentLength, ' '));
  platform::gotoXY(1, 2);
  platform::write(text);
}

}  // namespace

Next editComment(LogOnState& st, PickFlags& flags) {
  flags.mouseSettle = false;
  flags.acceptPending = false;
  flags.noDesktop = false;
  std::string working = st.commentText.substr(0, kCommentLength);
  platform::window(2, 14, 44, 15);
  platform::write("Comments: (40 Chars) (Use RETURN/Arrows)");
  platform::gotoXY(1, 2);
  platform::write(working);
  for (;;) {
    const CommentKey k = readCommentKey(flags);
    if (k.extended) {
      if (k.code == key::kF10 || k.code == key::kAltF10) {
        flags.acceptPending = true;
        flags.noDesktop = k.code == key::kAltF10;
        st.commentText = working;
        if (Next next = acceptEntry(st, flags.acceptPending, flags.noDesktop); !next.goesOn())
          return next;
      } else if (k.code == key::kAltL) {
        flags.loadFilePending = true;
      }
      break;
    }
    if (k.code == key::kReturn) break;
    if (k.code == key::kEscape) return Next::leave(screens::quitEnding());
    if (k.code == key::kBackspace) {
      if (!working.empty()) {
        platform::gotoXY(static_cast<int>(working.size()), 2);
        platform::writeChar(' ');
        working.pop_back();
      }
      platform::gotoXY(1, 2);
      platform::write(working);
      continue;
    }
    if (k.code < 32) {
      // Another control key leaves the field and drops this edit; the box
      // shows again what is kept.
      showComment(st.commentText);
      return Next::goOn();
    }
    if (working.size() >= kCommentLength) {
      st.commentText = working;
      showComment(st.commentText);
      platform::writeChar(7);
      return Next::goOn();
    }
    platform::writeChar(k.code);
    working += static_cast<char>(k.code);
    if (working.size() >= kWarnFrom) platform::writeChar(7);
  }
  st.commentText = working;
  return Next::goOn();
}

}  // namespace logon
