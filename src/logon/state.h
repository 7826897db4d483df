// LOG-IN's state: its copy of the configuration and the entry being built.
#pragma once
#include <array>
#include <string>

#include "platform/suite_table.h"
#include "records/config_record.h"
#include "records/log_record.h"

namespace logon {

using Entry = records::CountedString<8>;

// Where the configuration stands: a pick screen needs a loaded one, and a
// load nested in the password prompt must not be overwritten by the outer.
struct LoadProgress {
  int loadsCompleted = 0;
  bool configLoaded = false;
};

// What a run of LOG-IN knows, built by runLogIn and handed to each step.
struct LogOnState {
  std::string configFileName =
      platform::suiteFileName(platform::SuiteRole::configuration);  // at most 79 characters
  std::array<Entry, records::kListEntries> nameList, useList;
  int nameCount = 0, useCount = 0;
  int namesRight = 8, usesRight = 8;  // right edge columns of the boxes: 9 x count + 8
  records::CountedString<9> passwordField;
  records::CountedString<240> desktopCommands;
  int selectedName = 1, selectedUse = 1;
  std::string commentText;  // at most 40 characters
  records::LogRecord openRecordOut;
  LoadProgress progress;
};

}  // namespace logon
