// The scan on several threads: workers take the blocks in turn, read and
// format each into a slot of a small ring, and the calling thread hands the
// slots on in the log's order. A worker takes a block only when its slot is
// free, so that at most inFlight blocks are held whatever the log's size.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/worker_threads.h"
#include "totals/scan.h"

namespace totals {

namespace {

constexpr size_t kRecordSize = records::kLogRecordSize;
constexpr long long kOneWorkerBelow = 1 << 20;  // bytes of whole records

struct BlockPlace {
  size_t log = 0;
  long long first = 0;
  size_t count = 0;
};

// What one block gave: its entries' bytes and its part of the totals.
struct Slot {
  std::unique_ptr<char[]> bytes;
  size_t capacity = 0, size = 0;
  uint64_t entries = 0;
  std::vector<uint32_t> ends;
  ScanTotals totals;
  size_t records = 0;  // whole records read; fewer than asked: the log was cut
  int error = 0;
  bool ready = false;

  void reset() {
    size = 0;
    entries = 0;
    ends.clear();
    totals = ScanTotals{};
    records = 0;
    error = 0;
  }
  char* room() {
    if (capacity - size < kEntryRoom) {
      const size_t bigger = std::max<size_t>(capacity * 2, kEntryRoom * 256);
      std::unique_ptr<char[]> grown(new char[bigger]);
      if (size > 0) std::memcpy(grown.get(), bytes.get(), size);
      bytes = std::move(grown);
      capacity = bigger;
    }
    return bytes.get() + size;
  }
};

// A worker's own buffers and matcher, made on its thread.
struct Worker {
  Worker(const SearchWords& search, const TotalsSettings& settings, DateRule rule,
         size_t blockRecords)
      : roundedUp((blockRecords + kRecordsPerGroup - 1) / kRecordsPerGroup * kRecordsPerGroup),
        records(new uint8_t[roundedUp * kRecordSize]),
        selected(new BlockSelector::Selected[roundedUp]),
        selector(search, settings, rule) {}
  size_t roundedUp;
  std::unique_ptr<uint8_t[]> records;
  std::unique_ptr<BlockSelector::Selected[]> selected;
  BlockSelector selector;
};

class Pipeline {
 public:
  Pipeline(const TotalsSettings& settings, RecordSource& source, const ScanPlan& plan,
           BlockSink& sink)
      : settings_(settings),
        source_(source),
        sink_(sink),
        search_(prepareSearch(settings)),
        blockRecords_(std::max<size_t>(plan.blockRecords / kRecordsPerGroup, 1) * kRecordsPerGroup),
        slots_(static_cast<size_t>(std::max(plan.inFlight, 1))) {
    for (size_t log = 0; log < source.logs.size(); ++log) {
      const long long records = source.logs[log].wholeRecords();
      for (long long first = 0; first < records; first += static_cast<long long>(blockRecords_))
        places_.push_back({log, first,
                           static_cast<size_t>(std::min<long long>(
                               static_cast<long long>(blockRecords_), records - first))});
    }
  }

  int run(int threads, ScanTotals& totals, bool* readError) {
    totals = ScanTotals{};
    if (readError) *readError = false;
    if (threads > 1 && places_.size() > 1) {
      platform::WorkerThreads workers(
          threads, [](void* self, int index) { static_cast<Pipeline*>(self)->work(index); }, this);
      if (workers.started() > 0) {
        const int error = handOn(true, totals, readError);
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          stop_ = true;
        }
        claimable_.notify_all();
        workers.join();
        return error;
      }
    }
    return handOn(false, totals, readError);
  }

 private:
  Slot& slotOf(size_t block) { return slots_[block % slots_.size()]; }

  void process(Worker& w, int worker, size_t block) {
    Slot& slot = slotOf(block);
    slot.reset();
    const BlockPlace& place = places_[block];
    slot.error = source_.logs[place.log].readRecordsAt(place.first, place.count, w.records.get(),
                                                       slot.records);
    if (slot.error != 0) return;
    const size_t n =
        w.selector.select(w.records.get(), slot.records, slot.totals, w.selected.get());
    for (size_t i = 0; i < n; ++i) {
      const BlockSelector::Selected& s = w.selected[i];
      const RecordView record{w.records.get() + s.slot * kRecordSize};
      if (sink_.add) sink_.add(sink_.parts[worker], record, s.seconds);
      if (!sink_.format) continue;
      char* at = slot.room();
      char* end = sink_.format(sink_.shared, at, record, s.seconds);
      if (end == at) continue;
      slot.size = static_cast<size_t>(end - slot.bytes.get());
      ++slot.entries;
      if (sink_.markEntries) slot.ends.push_back(static_cast<uint32_t>(slot.size));
    }
  }

  // A worker: the next block whose slot is free, until every block is
  // taken or the scan has ended.
  void work(int index) {
    Worker w(search_, settings_, sink_.dateRule, blockRecords_);
    for (;;) {
      size_t block = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        claimable_.wait(lock, [&] {
          return stop_ || next_ >= places_.size() || next_ < handedOn_ + slots_.size();
        });
        --waiting_;
        if (stop_ || next_ >= places_.size()) return;
        block = next_++;
      }
      process(w, index, block);
      bool awaited = false;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        slotOf(block).ready = true;
        // Only the block handed on next wakes the calling thread; it takes
        // the ones after it that are ready without waiting.
        awaited = block == handedOn_;
      }
      if (awaited) ready_.notify_one();
    }
  }

  // The calling thread: each block in turn, made here when no worker runs.
  int handOn(bool threaded, ScanTotals& totals, bool* readError) {
    std::unique_ptr<Worker> own;
    if (!threaded)
      own = std::make_unique<Worker>(search_, settings_, sink_.dateRule, blockRecords_);
    size_t cutLog = places_.size();  // a log found shorter than at its opening
    for (size_t block = 0; block < places_.size(); ++block) {
      Slot& slot = slotOf(block);
      if (threaded) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return slot.ready; });
      } else {
        process(*own, 0, block);
      }
      const BlockPlace& place = places_[block];
      int error = 0;
      // What follows the end of a cut log is not read, as in one thread.
      if (place.log != cutLog) {
        if (slot.error != 0) {
          if (readError) *readError = true;
          error = slot.error;
        } else {
          totals.allTime += slot.totals.allTime;
          totals.matchedTime += slot.totals.matchedTime;
          totals.records += slot.totals.records;
          totals.selected += slot.totals.selected;
          if (slot.records < place.count) cutLog = place.log;
          if (slot.entries > 0 && sink_.write)
            error = sink_.write(sink_.context,
                                ScanBlock{slot.bytes.get(), slot.size, slot.entries,
                                          sink_.markEntries ? slot.ends.data() : nullptr});
        }
      }
      if (error != 0) return error;
      if (threaded) {
        bool wanted = false;
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          slot.ready = false;
          ++handedOn_;
          wanted = waiting_ > 0;
        }
        if (wanted) claimable_.notify_one();
      }
    }
    return 0;
  }

  const TotalsSettings& settings_;
  RecordSource& source_;
  BlockSink& sink_;
  const SearchWords search_;
  const size_t blockRecords_;
  std::vector<BlockPlace> places_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::condition_variable claimable_, ready_;
  size_t next_ = 0, handedOn_ = 0;
  int waiting_ = 0;  // workers waiting for a free slot
  bool stop_ = false;
};

}  // namespace

ScanPlan planScan(const RecordSource& source) {
  long long bytes = 0;
  for (const platform::RecordReader& log : source.logs)
    bytes += log.wholeRecords() * static_cast<long long>(kRecordSize);
  ScanPlan plan;
  plan.threads =
      bytes < kOneWorkerBelow ? 1 : std::min(kMostScanThreads, platform::usableProcessors());
  // Blocks are small (a block's output is all a slot holds): room for
  // several rounds of every worker while the calling thread waits for the
  // processor, which on a busy machine takes longer than a block.
  plan.inFlight = std::max(8, 4 * plan.threads);
  return plan;
}

int runBlockScan(const TotalsSettings& settings, RecordSource& source, const ScanPlan& plan,
                 BlockSink& sink, ScanTotals& totals, bool* readError) {
  Pipeline pipeline(settings, source, plan, sink);
  return pipeline.run(plan.threads, totals, readError);
}

}  // namespace totals
