// The scan on several threads: workers take the blocks in turn, read and
// format each into a slot of a ring, and the calling thread hands the slots
// on in the log's order. A worker takes a block only when its slot is free,
// and bytes for its entries only within inFlight blocks of the next one to
// be handed on: what is held stays the same whatever the log's size, and a
// scan that writes little (a rare name) never waits for the calling
// thread, which on a busy machine may wait long for a processor.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "logs/scan.h"
#include "platform/program.h"
#include "platform/worker_threads.h"

namespace logs {

namespace {

constexpr size_t kRecordSize = records::kLogRecordSize;
constexpr long long kOneWorkerBelow = 1 << 20;  // bytes of whole records
// The hand-on given up for an ending signal; the program ends by it once
// the workers are joined, so nobody sees this.
constexpr int kStopped = -1;

struct BlockPlace {
  size_t log = 0;
  long long first = 0;
  size_t count = 0;
};

// The bytes of one block's entries; a few, reused block after block.
struct Output {
  std::unique_ptr<char[]> bytes;
  size_t capacity = 0;
};

// What one block gave: its entries' bytes and its part of the totals.
struct Slot {
  Output* out = nullptr;  // taken at the block's first entry
  size_t size = 0;
  uint64_t entries = 0;
  std::vector<uint32_t> ends;
  ScanTotals totals;
  size_t records = 0;  // whole records read; fewer than asked: the log was cut
  int error = 0;
  bool ready = false;
  std::condition_variable roomFree;  // the worker of this block, waiting for bytes

  void reset() {
    size = 0;
    entries = 0;
    ends.clear();
    totals = ScanTotals{};
    records = 0;
    error = 0;
  }
};

// A worker's own buffers and matcher, made on its thread.
struct Worker {
  Worker(const SearchWords& search, const Selection& settings, DateRule rule, size_t blockRecords)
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
  Pipeline(const Selection& settings, RecordSource& source, const ScanPlan& plan, BlockSink& sink)
      : settings_(settings),
        source_(source),
        sink_(sink),
        search_(prepareSearch(settings)),
        blockRecords_(std::max<size_t>(plan.blockRecords / kRecordsPerGroup, 1) * kRecordsPerGroup),
        outputs_(static_cast<size_t>(std::max(plan.inFlight, 1))),
        slots_(std::max(static_cast<size_t>(std::max(plan.ring, 1)), outputs_)) {
    for (size_t log = 0; log < source.logs.size(); ++log) {
      const long long records = source.logs[log].wholeRecords();
      for (long long first = 0; first < records; first += static_cast<long long>(blockRecords_))
        places_.push_back({log, first,
                           static_cast<size_t>(std::min<long long>(
                               static_cast<long long>(blockRecords_), records - first))});
    }
  }

  int run(int threads, ScanTotals& totals, bool* readError) {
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
        for (Slot& slot : slots_) slot.roomFree.notify_all();
        workers.join();
        // Only the calling thread takes the ending signals.
        platform::endIfStopRequested();
        return error;
      }
    }
    return handOn(false, totals, readError);
  }

 private:
  Slot& slotOf(size_t block) { return slots_[block % slots_.size()]; }

  // Room for an entry of a block. A block takes bytes only within
  // `outputs_` blocks of the next one to be handed on, so that the bytes
  // held stay bounded and the block awaited never waits for them.
  char* room(Slot& slot, size_t block) {
    if (slot.out == nullptr) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++waitingForOutput_;
      slot.roomFree.wait(lock, [&] { return stop_ || block < handedOn_ + outputs_; });
      --waitingForOutput_;
      if (free_.empty()) {
        made_.push_back(std::make_unique<Output>());
        free_.push_back(made_.back().get());
      }
      slot.out = free_.back();
      free_.pop_back();
    }
    Output& o = *slot.out;
    if (o.capacity - slot.size < kEntryRoom) {
      const size_t bigger = std::max<size_t>(o.capacity * 2, kEntryRoom * 256);
      std::unique_ptr<char[]> grown(new char[bigger]);
      if (slot.size > 0) std::memcpy(grown.get(), o.bytes.get(), slot.size);
      o.bytes = std::move(grown);
      o.capacity = bigger;
    }
    return o.bytes.get() + slot.size;
  }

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
      char* at = room(slot, block);
      char* end = sink_.format(sink_.shared, at, record, s.seconds);
      if (end == at) continue;
      slot.size += static_cast<size_t>(end - at);
      ++slot.entries;
      if (sink_.markEntries) slot.ends.push_back(static_cast<uint32_t>(slot.size));
    }
  }

  // Under mutex_: whether the block to hand on next needs the calling
  // thread (entries to write, a failed read), or nothing is left.
  bool headForCaller() {
    if (handedOn_ >= places_.size()) return true;
    const Slot& slot = slotOf(handedOn_);
    if (!slot.ready || places_[handedOn_].log == cutLog_) return false;
    return slot.error != 0 || (slot.entries > 0 && sink_.write != nullptr);
  }

  // Under mutex_: the next block's totals counted and its slot freed. What
  // follows the end of a log found cut shorter is not counted, as in one
  // thread, which reads no further.
  void account() {
    Slot& slot = slotOf(handedOn_);
    const BlockPlace& place = places_[handedOn_];
    if (place.log != cutLog_) {
      totals_.allTime += slot.totals.allTime;
      totals_.matchedTime += slot.totals.matchedTime;
      totals_.records += slot.totals.records;
      totals_.selected += slot.totals.selected;
      if (slot.records < place.count) cutLog_ = place.log;
    }
    if (slot.out != nullptr) free_.push_back(std::exchange(slot.out, nullptr));
    slot.ready = false;
    ++handedOn_;
  }

  // Under mutex_: the ready blocks that need nobody handed on by whichever
  // thread finds them, so that a scan that writes little never waits for
  // the calling thread. Then as many workers woken as there is new room
  // for, each for its own block: waking them all would keep the processors
  // from the writer.
  void advance(size_t before) {
    while (handedOn_ < places_.size() && slotOf(handedOn_).ready && !headForCaller()) account();
    for (size_t freed = handedOn_ - before, i = 0; i < freed && i < size_t(waiting_); ++i)
      claimable_.notify_one();
    if (waitingForOutput_ > 0)
      for (size_t b = before + outputs_; b < handedOn_ + outputs_ && b < places_.size(); ++b)
        slotOf(b).roomFree.notify_one();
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
      const std::lock_guard<std::mutex> lock(mutex_);
      slotOf(block).ready = true;
      if (block != handedOn_) continue;
      advance(handedOn_);
      if (headForCaller()) ready_.notify_one();
    }
  }

  // The calling thread: the blocks with entries written in the log's
  // order, each block made here when no worker runs.
  int handOn(bool threaded, ScanTotals& totals, bool* readError) {
    std::unique_ptr<Worker> own;
    if (!threaded)
      own = std::make_unique<Worker>(search_, settings_, sink_.dateRule, blockRecords_);
    int error = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (threaded) {
        // A scan that writes nothing for long still ends soon after a signal.
        while (
            !ready_.wait_for(lock, std::chrono::milliseconds(50), [&] { return headForCaller(); }))
          if (platform::stopRequested()) return kStopped;
      } else if (!headForCaller()) {
        const size_t block = handedOn_;
        lock.unlock();
        process(*own, 0, block);
        lock.lock();
        slotOf(block).ready = true;
        advance(handedOn_);
        continue;
      }
      if (handedOn_ >= places_.size()) break;
      Slot& slot = slotOf(handedOn_);
      if (slot.error != 0) {
        if (readError) *readError = true;
        error = slot.error;
        break;
      }
      lock.unlock();
      error = sink_.write(sink_.context, ScanBlock{slot.out->bytes.get(), slot.size, slot.entries,
                                                   sink_.markEntries ? slot.ends.data() : nullptr});
      lock.lock();
      if (error != 0) break;
      const size_t before = handedOn_;
      account();
      advance(before);
    }
    totals = totals_;
    return error;
  }

  const Selection& settings_;
  RecordSource& source_;
  BlockSink& sink_;
  const SearchWords search_;
  const size_t blockRecords_;
  std::vector<BlockPlace> places_;
  const size_t outputs_;
  std::vector<Slot> slots_;

  std::mutex mutex_;
  std::condition_variable claimable_, ready_;
  size_t next_ = 0, handedOn_ = 0;
  int waiting_ = 0, waitingForOutput_ = 0;  // workers waiting for a slot, for bytes
  std::vector<std::unique_ptr<Output>> made_;
  std::vector<Output*> free_;
  ScanTotals totals_;
  size_t cutLog_ = SIZE_MAX;  // a log found shorter than at its opening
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
  // Several rounds of every worker's entries while the calling thread
  // writes or waits for a processor.
  plan.inFlight = std::max(8, 4 * plan.threads);
  return plan;
}

int runBlockScan(const Selection& settings, RecordSource& source, const ScanPlan& plan,
                 BlockSink& sink, ScanTotals& totals, bool* readError) {
  Pipeline pipeline(settings, source, plan, sink);
  return pipeline.run(plan.threads, totals, readError);
}

}  // namespace logs
