// The unit tests share one process, and run in any order: before each test
// every program-wide state record is as at a program's start.
#include <gtest/gtest.h>

#include "platform/dos_internal.h"
#include "platform/process_state.h"
#include "platform/screen.h"
#include "platform/shared_suite.h"
#include "platform/terminal.h"

namespace {

class FreshState : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    platform::terminal::resetForTests();
    platform::detail::resetConsoleForTests();
    platform::detail::resetDosStateForTests();
    platform::detail::resetProgramForTests();
    platform::screen() = platform::Screen{};
    platform::display() = platform::Display{};
    platform::directories() = platform::Directories{};
    platform::mouse() = platform::MouseState{};
    platform::suiteLock() = platform::SuiteLock{};  // a lock a test left held
    platform::resetNotesForTests();
  }
};

const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
  return true;
}();

}  // namespace
