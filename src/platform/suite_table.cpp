#include "platform/suite_table.h"

#include <strings.h>

#include <string>

#include "platform/report_file.h"

namespace platform {

const SuiteFile* suiteFileNamed(std::string_view name) {
  const std::string wanted(name);
  for (const SuiteFile& f : kSuiteFiles)
    if (::strcasecmp(f.name, wanted.c_str()) == 0) return &f;
  return nullptr;
}

bool copiedByInstall(std::string_view name, bool keepConfiguration) {
  // A half-written file is nobody's to copy: it would be a damaged one there.
  if (isWorkFileName(name)) return false;
  const SuiteFile* f = suiteFileNamed(name);
  if (f == nullptr || f->role == SuiteRole::program) return true;
  return f->role == SuiteRole::configuration && !keepConfiguration;
}

}  // namespace platform
