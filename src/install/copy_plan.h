// What the copy step does with each entry of the source directory, decided
// from the two directories' listings before anything is written: which
// files are copied under which names, which are passed over or refused, and
// how much space the copy takes at its fullest.
#pragma once
#include <string>
#include <vector>

#include "platform/file_copy.h"

namespace install {

struct PlannedFile {
  enum class Step { copy, pass, refuse };
  Step step = Step::copy;
  std::string hostName;  // in the source
  std::string shown;     // on the screen and in the summary
  std::string refusal;   // why a refused entry is not copied
  std::string target;    // the host name it takes in the destination
  // Destination files whose names differ from it only in case and that give
  // way to it: removed once it is copied.
  std::vector<std::string> givesWay;
  long long size = 0;
  std::vector<long long> replacedSizes;  // of the destination files it replaces
};

// Every entry that the copy window names, in the order of their DOS names:
// plain files (a link to a file is that file) copied or, for the data of a
// suite in use and a kept LOGS.CNF, passed over; links to directories, links
// to nothing and entries that cannot be examined refused. Subdirectories and
// devices are left out. Each file keeps its exact name; a destination file
// differing from it only in case gives way to it unless a source file bears
// that name; LOGS.CNF replaces the destination's under the destination's
// spelling.
std::vector<PlannedFile> planCopy(const std::vector<platform::DirectoryEntry>& source,
                                  const std::vector<platform::DirectoryEntry>& destination,
                                  bool keepConfig);

// The most space the copy takes at any moment, in whole blocks: in its own
// order, the bytes written so far less those freed so far, plus the file
// being written beside the one it replaces.
long long spaceNeeded(const std::vector<PlannedFile>& plan, long long blockSize);

}  // namespace install
