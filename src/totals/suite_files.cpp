/*
 * Decides whether a report's target must be refused, first by comparing file identity with the
 * open logs, then by comparing its path with a fixed list of names in the suite's directory.
 */
#include "totals/suite_files.h"

#include <string_view>

#include "platform/report_file.h"

namespace totals {

namespace {
constexpr std::string_view kSuiteFiles[] = {
    "logs.prm", "logs.tmp", "logs.tm$", "logs.cnf", "logs.lck", "logs.clk", "logs.aud",
    "log-in",   "log-off",  "tallysum", "install",  "tallycfg", "tallix",   "tallylog",
};
}  // namespace

bool refusedTarget(const std::string& hostPath, const RecordSource& source) {
  platform::FileIdentity target;
  if (platform::hostFileIdentity(hostPath, target))
    for (const platform::RecordReader& log : source.logs)
      if (log.isOpen() && log.identity() == target) return true;
  const std::string suite = platform::suiteHostDirectory();
  // Runs even when no identity could be obtained for the target.
  for (std::string_view name : kSuiteFiles)
    if (platform::namesFileIn(hostPath, suite, name)) return true;
  return false;
}

}  // namespace totals
