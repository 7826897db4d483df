/*
 * Puts into words why a report may not go to a host path: targetRefusal judges by identity and
 * name without opening the target, fifoWithoutReader explains the DOS error of an open that
 * failed, and an empty string means no objection.
 */
#include "tallysum/suite_files.h"

#include <sys/stat.h>

#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/report_file.h"
#include "platform/suite_table.h"
#include "platform/text_parts.h"

namespace tallysum {

std::string targetRefusal(const std::string& hostPath, const logs::RecordSource& source) {
  platform::FileIdentity target;
  const bool exists = platform::hostFileIdentity(hostPath, target);
  for (const platform::RecordReader& log : source.logs) {
    if (!log.isOpen()) continue;
    // Also in another case: the suite looks names up without regard to it.
    const std::string& read = log.hostPath();
    // The identity catches the log under another path or link; the name test also works while the
    // target does not exist.
    if ((exists && log.identity() == target) ||
        platform::namesFileIn(hostPath, std::string(platform::directoryName(read)),
                              std::string(platform::baseName(read))))
      return "is the log being read";
  }
  struct stat st;
  // stat follows links, so a link to a directory is refused too.
  if (::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
  const std::string suite = platform::suiteHostDirectory();
  for (const platform::SuiteFile& file : platform::kSuiteFiles)
    if (platform::namesFileIn(hostPath, suite, file.name)) return "is one of TALLIX's own files";
  if (platform::isWorkFileName(platform::baseName(hostPath))) return "is one of TALLIX's own files";
  return {};
}

std::string fifoWithoutReader(const std::string& hostPath, int dosError) {
  if (!platform::nobodyReadsFifo(hostPath, dosError)) return {};
  return "nobody reads FIFO " + std::string(platform::baseName(hostPath));
}

}  // namespace tallysum
