// tallysum who: who is logged on now.
#pragma once

namespace tallysum::batch {

int runWhoCommand(int argc, char** argv);
const char* whoUsageText();

}  // namespace tallysum::batch
