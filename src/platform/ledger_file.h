// The files of a ledger rewrite: the ledger opened as it is (never through a
// link), the new ledger written beside it, and the journal kept next to it,
// appended and synced line by line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/report_file.h"

namespace platform {

// Why a ledger may not be rewritten.
enum class LedgerRefusal { none, link, hardLinks, notPlain, notWritable };
const char* ledgerRefusalText(LedgerRefusal refusal);

// A ledger open for reading, the file the name held when it was opened.
class LedgerFile {
 public:
  LedgerFile() = default;
  LedgerFile(const LedgerFile&) = delete;
  LedgerFile& operator=(const LedgerFile&) = delete;
  ~LedgerFile();

  // 0 and exists false when there is none. forChange: the refusals a
  // rewrite must respect (a link, other hard links, a file the real user
  // may not write) are reported in refusal.
  [[nodiscard]] int open(const std::string& hostPath, bool forChange, LedgerRefusal& refusal);
  void close();
  bool exists() const { return fd_ >= 0; }
  long long size() const { return size_; }
  FileIdentity identity() const { return identity_; }
  unsigned mode() const { return mode_; }
  unsigned group() const { return group_; }
  int descriptor() const { return fd_; }
  // Exactly count bytes at offset; error 100 past the end.
  [[nodiscard]] int readAt(long long offset, void* buffer, size_t count) const;

 private:
  int fd_ = -1;
  long long size_ = 0;
  FileIdentity identity_;
  unsigned mode_ = 0, group_ = 0;
};

// The ledger opened to append to: never through a link nor one with other
// hard links (each name would bill from its own lock), refusal says which;
// created when absent, readable and writable by the group of a shared
// suite whatever the umask.
[[nodiscard]] int openLedgerToAppend(DosFile& file, const std::string& hostPath,
                                     LedgerRefusal& refusal);
// What a writer refused for refusal tells the person.
std::string ledgerRefusalAdvice(LedgerRefusal refusal);

// The identity of whatever the name holds now, without following a link.
bool entryIdentity(const std::string& hostPath, FileIdentity& identity);

// The new ledger, beside the old: it takes the old one's mode and group,
// runs of the old are copied by the kernel, and it replaces the old only at
// commit, after the caller synced it and journaled its identity.
class LedgerRewrite {
 public:
  // modeKept false: the old one's mode or group could not be given to it.
  [[nodiscard]] int begin(const std::string& hostPath, const LedgerFile& old, bool& modeKept);
  [[nodiscard]] int write(const void* bytes, size_t count) { return out_.write(bytes, count); }
  [[nodiscard]] int copyFrom(const LedgerFile& old, long long offset, long long count);
  [[nodiscard]] int sync() { return out_.sync(); }
  [[nodiscard]] int identity(FileIdentity& identity) const { return out_.identity(identity); }
  [[nodiscard]] int commit() { return out_.commit(); }
  void discard() { out_.discard(); }

 private:
  OutputFile out_;
};

// count bytes written at offset of the ledger (over an interrupted append's
// tail), synced; a new ledger is created, its name synced too. Never
// through a link or into a file with other hard links.
[[nodiscard]] int writeLedgerAt(const std::string& hostPath, long long offset, const void* bytes,
                                size_t count);

// Removes the work files a killed rewrite of the ledger left beside it.
void removeLedgerWorkFiles(const std::string& ledgerHostPath);

// The journal: a text file opened without following a link.
class JournalFile {
 public:
  JournalFile() = default;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  ~JournalFile();
  // 0 and isOpen false when there is none and create is false; readOnly
  // for a reader that cannot write (a read-only suite directory). A link,
  // a file with other hard links (for a writer) or anything but a plain
  // file is refused with the reason in refusal().
  [[nodiscard]] int open(const std::string& hostPath, bool create, bool readOnly = false);
  bool isOpen() const { return fd_ >= 0; }
  LedgerRefusal refusal() const { return refusal_; }
  [[nodiscard]] int readAll(std::string& text) const;
  [[nodiscard]] int readFrom(long long offset, std::string& text) const;
  [[nodiscard]] int size(long long& bytes) const;
  // Appended at the end and synced before it returns.
  [[nodiscard]] int append(std::string_view text);
  // Cut back to size bytes, synced.
  [[nodiscard]] int truncateTo(long long size);
  void close();

 private:
  int fd_ = -1;
  std::string path_;
  bool created_ = false;
  LedgerRefusal refusal_ = LedgerRefusal::none;
};

}  // namespace platform
