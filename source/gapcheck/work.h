// Threads and progress: records are checked on a pool of threads, the pieces
// of a long interior going ahead of new records so that one gap can occupy
// every thread; results come back in reading order. While it waits, the
// reading thread shows a status line on standard error when that is a
// terminal.
#ifndef GAPCHECK_WORK_H
#define GAPCHECK_WORK_H

#include "checks.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace gapcheck {

class Pool {
  public:
    // emit gets every result in the order of submit, on the submitting thread.
    using Emit = std::function<void(const Item&, const Result&)>;
    Pool(const CheckOptions& options, bool progress, Emit emit);
    ~Pool();
    // Queues a record; waits while too many are in flight.
    void submit(Item item);
    // Waits for every record and emits the rest.
    void drain();

  private:
    void worker();
    void complete(uint64_t order, Result result);
    void emit_ready(std::unique_lock<std::mutex>& lock);
    void show_progress(bool final);

    CheckOptions options_;
    bool progress_;
    Emit emit_;
    std::mutex lock_;
    std::condition_variable work_ready_, result_ready_;
    std::deque<std::function<void()>> tasks_;
    std::map<uint64_t, std::pair<Item, std::unique_ptr<Result>>> flight_;
    uint64_t next_order_ = 0, next_emit_ = 0;
    uint64_t checked_ = 0, failed_ = 0, skipped_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    size_t last_status_ = 0;
};

} // namespace gapcheck

#endif
