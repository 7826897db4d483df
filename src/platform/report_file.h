// The one routine that writes a file: a work file beside the target, made
// under a name of its own (O_EXCL), locked with flock(2) while it is written,
// synced and renamed over the target only when complete, so a failure never
// leaves half a file under the real name; a temporary file disappears when
// it closes. A work file whose writer died (kill -9) holds no lock: the
// next file written in that directory removes it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/record_reader.h"

namespace platform {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an uncommitted work file is removed

  // A file the user named, by host path: a link is followed and the file
  // it names replaced; one that is not a plain file (a device such as
  // /dev/null, a FIFO) is written directly and never replaced by a rename.
  [[nodiscard]] int createHost(const std::string& hostPath);
  // The entry hostPath itself replaced by a new file with the permission
  // bits `mode`: a link is replaced, not followed, and a target that is not
  // a plain file (a directory, a device, a FIFO) is refused with error 5.
  // Its commit also fails when the directory cannot be synced.
  [[nodiscard]] int replaceHost(const std::string& hostPath, unsigned mode);
  // One of the suite's own files (LOGS.TMP, LOGS1.BAT, the clock file) by
  // DOS name: looked at with lstat, a link, a device or a FIFO there is
  // replaced by a plain file, never written through. Only the directory's
  // write permission counts, as for any replaced file.
  [[nodiscard]] int createSuiteFile(std::string_view dosName);
  [[nodiscard]] int createSuiteHost(const std::string& hostPath);
  // The same with the permission bits `mode`, whatever the umask.
  [[nodiscard]] int createSuiteHost(const std::string& hostPath, unsigned mode);
  // A temporary file under hostPath itself, which must not exist yet
  // (dosError::kFileExists: nothing there is ever overwritten), removed when
  // it closes and when the program ends, by a signal too.
  [[nodiscard]] int createTemporary(const std::string& hostPath);

  [[nodiscard]] int write(const void* bytes, size_t count);
  // count bytes of the open file sourceFd from offset on, copied by the
  // kernel where it can (copy_file_range), never through a buffer of the
  // whole run.
  [[nodiscard]] int copyRange(int sourceFd, long long offset, long long count);
  // The work file's group set to gid (its owner stays the writer).
  [[nodiscard]] int keepGroup(unsigned gid);
  // The bytes written so far on the disk, still under the work name.
  [[nodiscard]] int sync();
  // Which file the work file is; a commit keeps it.
  [[nodiscard]] int identity(FileIdentity& identity) const;
  // On the disk and under the target's name (a temporary stays where it is).
  [[nodiscard]] int commit();
  void discard();

  bool isOpen() const { return fd_ >= 0; }
  const std::string& workPath() const { return work_; }  // what is being written

 private:
  enum class Kind { named, replaced, suite };
  int replaceEntry(const std::string& hostPath, unsigned mode, Kind kind);
  int openBeside(const std::string& where);  // the work file, in where's directory

  int fd_ = -1;
  bool direct_ = false, temporary_ = false;
  int pending_ = -1;  // the note that removes work_ if the program ends first
  std::string target_, work_;
  bool syncChecked_ = false;  // a directory that cannot be synced fails the commit
  static constexpr long long kWriteBackEvery = 8 << 20;
  long long written_ = 0, startedToDisk_ = 0;  // bytes of a work file
};

// Whether a directory entry is a work file of OutputFile (".NAME.tallix-XXXXXX"),
// in any case.
bool isWorkFileName(std::string_view name);
// The work files in directory that no writer holds (own excepted), or only
// those of the target named ofTarget; whether any went.
bool removeStaleWorkFiles(const std::string& directory, const std::string& own,
                          std::string_view ofTarget = {});
// The work file's name for a target name: shortened so that it fits the
// system's limit of nameMax bytes; empty when the target name itself is
// longer than that.
std::string workFileStem(std::string_view targetName, size_t nameMax);

// Everything, or the DOS error of the failed write.
[[nodiscard]] int writeStandardOutput(const void* bytes, size_t count);
// CON, LPT1, PRN or NUL in any case.
bool isDeviceName(std::string_view dosName);
// The host directory that holds the running program (the suite's files).
std::string suiteHostDirectory();
// Whether hostPath is, or would create, the file `name` of `directory`
// (names compared without regard to case, as the suite looks them up;
// links followed).
bool namesFileIn(const std::string& hostPath, const std::string& directory, std::string_view name);
// The host path of an existing file or of one to be created; empty when
// its directory does not exist.
std::string resolvedHostPath(const std::string& hostPath);
// The same with only the directory resolved: a link under the name stays the
// link, for a file that must not be changed through one.
std::string hostPathInResolvedDirectory(const std::string& hostPath);

}  // namespace platform
