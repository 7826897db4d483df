#include "install/copy_plan.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/file_copy.h"
#include "platform/host_names.h"
#include "platform/suite_table.h"

namespace install {

namespace {

using Kind = platform::DirectoryEntry::Kind;

bool shownInWindow(const platform::DirectoryEntry& e) {
  return e.error != 0 || e.kind == Kind::file || e.kind == Kind::linkToDirectory ||
         e.kind == Kind::danglingLink;
}

// What a file or a link may be replaced as: never a directory.
bool replaceable(const platform::DirectoryEntry& e) {
  return e.error == 0 && e.kind != Kind::directory && e.kind != Kind::linkToDirectory;
}

const platform::DirectoryEntry* exactly(const std::vector<platform::DirectoryEntry>& entries,
                                        const std::string& name) {
  for (const platform::DirectoryEntry& e : entries)
    if (e.hostName == name) return &e;
  return nullptr;
}

void planTarget(PlannedFile& file, const std::vector<platform::DirectoryEntry>& source,
                const std::vector<platform::DirectoryEntry>& destination) {
  const std::string dosName = platform::shownName(file.hostName);
  file.target = file.hostName;
  if (const platform::DirectoryEntry* same = exactly(destination, file.hostName)) {
    if (replaceable(*same)) file.replacedSizes.push_back(same->size);
    return;
  }
  for (const platform::DirectoryEntry& d : destination) {
    if (!replaceable(d) || platform::shownName(d.hostName) != dosName) continue;
    // The configuration keeps the destination's spelling; so does a file
    // that another source file will replace under its own name.
    if (dosName ==
        platform::shownName(platform::suiteFileName(platform::SuiteRole::configuration))) {
      file.target = d.hostName;
      file.replacedSizes.push_back(d.size);
      return;
    }
    if (exactly(source, d.hostName) != nullptr) continue;
    file.givesWay.push_back(d.hostName);
    file.replacedSizes.push_back(d.size);
  }
}

long long inBlocks(long long bytes, long long blockSize) {
  return (bytes + blockSize - 1) / blockSize * blockSize;
}

}  // namespace

std::vector<PlannedFile> planCopy(const std::vector<platform::DirectoryEntry>& source,
                                  const std::vector<platform::DirectoryEntry>& destination,
                                  bool keepConfig) {
  std::vector<PlannedFile> plan;
  for (const platform::DirectoryEntry& e : source) {
    if (!shownInWindow(e)) continue;
    PlannedFile file;
    file.hostName = e.hostName;
    file.size = e.size;
    const std::string dosName = platform::shownName(e.hostName);
    file.shown = dosName;
    // Two names that differ only in case are shown as they are spelt.
    for (const platform::DirectoryEntry& other : source)
      if (&other != &e && shownInWindow(other) && platform::shownName(other.hostName) == dosName)
        file.shown = platform::dosTextOfHostName(e.hostName);
    if (e.error != 0) {
      file.step = PlannedFile::Step::refuse;
      file.refusal = platform::dosErrorText(e.error);
    } else if (e.kind == Kind::linkToDirectory) {
      file.step = PlannedFile::Step::refuse;
      file.refusal = "a link to a directory";
    } else if (e.kind == Kind::danglingLink) {
      file.step = PlannedFile::Step::refuse;
      file.refusal = "a link to nothing";
    } else if (!platform::copiedByInstall(e.hostName, keepConfig)) {
      // The data of a suite in use: copied, an entry would be billed twice
      // or an open one closed twice; overwritten, the destination's log
      // would be lost. A work file is half of some file.
      file.step = PlannedFile::Step::pass;
    } else {
      planTarget(file, source, destination);
    }
    plan.push_back(std::move(file));
  }
  std::stable_sort(plan.begin(), plan.end(), [](const PlannedFile& a, const PlannedFile& b) {
    return platform::shownName(a.hostName) < platform::shownName(b.hostName);
  });
  // Notes gives way to NOTES and notes alike, but it is removed once: by
  // the first of them that is copied. A file's sizes replaced are those of
  // the files that give way to it, one for one.
  std::vector<std::string> removed;
  for (PlannedFile& file : plan) {
    std::vector<std::string> givesWay;
    std::vector<long long> sizes;
    for (size_t i = 0; i < file.givesWay.size(); ++i) {
      if (std::find(removed.begin(), removed.end(), file.givesWay[i]) != removed.end()) continue;
      removed.push_back(file.givesWay[i]);
      givesWay.push_back(file.givesWay[i]);
      sizes.push_back(file.replacedSizes[i]);
    }
    if (!file.givesWay.empty()) {
      file.givesWay = std::move(givesWay);
      file.replacedSizes = std::move(sizes);
    }
  }
  return plan;
}

long long spaceNeeded(const std::vector<PlannedFile>& plan, long long blockSize) {
  long long taken = 0, most = 0;
  for (const PlannedFile& file : plan) {
    if (file.step != PlannedFile::Step::copy) continue;
    const long long written = inBlocks(file.size, blockSize);
    most = std::max(most, taken + written);
    taken += written;
    for (long long replaced : file.replacedSizes) taken -= inBlocks(replaced, blockSize);
  }
  return most;
}

}  // namespace install
