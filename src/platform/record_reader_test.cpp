/*
 * Runs RecordReader on small real files in a temporary directory, mostly with records of 7 bytes
 * so that block and record borders do not coincide. The cases cover block sizes, a file that
 * changes length after the open, paths that must be refused, and the handover of the descriptor in
 * a move.
 */
#include "platform/record_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "platform/dos.h"
#include "platform/test_support.h"

namespace platform {
namespace {

class RecordReaderTest : public test_support::TempDirectoryTest {
 protected:
  void SetUp() override { makeBase("tallix-reader"); }
  std::string file(const std::string& name, size_t bytes) {
    const std::string path = base + "/" + name;
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>(i % 251));
    return path;
  }
};

// 73 bytes leave a budget of 70: after two reads of 28, only 14 remain, so the tail of 3 is never
// delivered.
TEST_F(RecordReaderTest, WholeRecordsInBlocksAndTheTailIsNoRecord) {
  RecordReader r;
  ASSERT_EQ(r.openHost(file("log", 10 * 7 + 3), 7), 0);
  EXPECT_EQ(r.wholeRecords(), 10);
  EXPECT_EQ(r.tailBytes(), 3);
  std::vector<uint8_t> buffer(32);
  size_t got = 0;
  std::vector<size_t> reads;
  do {
    ASSERT_EQ(r.readRecords(buffer.data(), buffer.size(), got), 0);
    reads.push_back(got);
  } while (got > 0);
  // 32 bytes hold four records of 7: blocks of whole records only.
  EXPECT_EQ(reads, (std::vector<size_t>{28, 28, 14, 0}));
}

TEST_F(RecordReaderTest, ALogThatGrowsOrShrinksWhileReadDoesNotChangeWhatIsRead) {
  const std::string path = file("log", 5 * 7);
  RecordReader r;
  ASSERT_EQ(r.openHost(path, 7), 0);
  {
    std::ofstream more(path, std::ios::binary | std::ios::app);
    more << std::string(7, 'x');  // appended on another terminal
  }
  std::vector<uint8_t> buffer(1000);
  size_t got = 0;
  ASSERT_EQ(r.readRecords(buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(got, 35u);

  // Opened after the append, so it counts 6 records (42 bytes); the cut to 18 bytes then leaves
  // two whole records and 4 bytes of a third.
  RecordReader cut;
  ASSERT_EQ(cut.openHost(path, 7), 0);
  ASSERT_EQ(::truncate(path.c_str(), 7 * 2 + 4), 0);
  ASSERT_EQ(cut.readRecords(buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(got, 14u);  // the cut record is dropped
  ASSERT_EQ(cut.readRecords(buffer.data(), buffer.size(), got), 0);
  EXPECT_EQ(got, 0u);
}

TEST_F(RecordReaderTest, OnlyPlainFilesOpen) {
  RecordReader r;
  // The system reports ENOENT for both this and the next path; the reader must still tell a
  // missing file from a missing directory.
  EXPECT_EQ(r.openHost(base + "/missing", 73), dosError::kFileNotFound);
  EXPECT_EQ(r.openHost(base + "/no/such/dir/log", 73), dosError::kPathNotFound);
  EXPECT_EQ(r.openHost(base, 73), dosError::kAccessDenied);
  // No one writes to this FIFO, so a blocking open would hang the test here.
  const std::string fifo = base + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(r.openHost(fifo, 73), dosError::kAccessDenied);
  EXPECT_FALSE(r.isOpen());
}

TEST_F(RecordReaderTest, MovedReadersKeepTheirFile) {
  RecordReader a;
  ASSERT_EQ(a.openHost(file("log", 14), 7), 0);
  RecordReader b = std::move(a);
  EXPECT_FALSE(a.isOpen());
  EXPECT_TRUE(b.isOpen());
  // The identity is looked up again by path, which shows that the moved reader still refers to the
  // same file.
  FileIdentity id;
  ASSERT_TRUE(hostFileIdentity(base + "/log", id));
  EXPECT_EQ(b.identity(), id);
}

}  // namespace
}  // namespace platform
