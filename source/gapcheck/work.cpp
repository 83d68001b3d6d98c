#include "work.h"

#include <chrono>
#include <cstdio>

namespace gapcheck {

Pool::Pool(const CheckOptions& options, bool progress, Emit emit)
    : options_(options), progress_(progress), emit_(std::move(emit)) {
    for (unsigned i = 0; i < options_.threads; ++i) threads_.emplace_back([this] { worker(); });
}

Pool::~Pool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (auto& t : threads_) t.join();
}

void Pool::worker() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(lock_);
            work_ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void Pool::complete(uint64_t order, Result result) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        flight_[order].second = std::make_unique<Result>(std::move(result));
    }
    result_ready_.notify_all();
}

void Pool::submit(Item item) {
    std::unique_lock<std::mutex> lock(lock_);
    const uint64_t order = next_order_++;
    flight_.emplace(order, std::make_pair(std::move(item), nullptr));
    const Item* stored = &flight_[order].first;
    tasks_.push_back([this, order, stored] {
        Stage stage = check_record(*stored, options_);
        if (!stage.pending) {
            complete(order, std::move(stage.result));
            return;
        }
        // The pieces go first in the queue; the last one done finishes.
        auto pending = stage.pending;
        std::vector<std::function<void()>> pieces;
        for (size_t i = 0; i < stage.pieces; ++i)
            pieces.push_back([this, order, pending, i] {
                if (run_piece(*pending, i)) complete(order, finish(*pending));
            });
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
                tasks_.push_front(std::move(*it));
        }
        work_ready_.notify_all();
    });
    work_ready_.notify_one();
    // Records in flight stay few, so memory holds a few records, not a file.
    const size_t most = 4 * static_cast<size_t>(options_.threads) + 4;
    while (flight_.size() >= most) {
        emit_ready(lock);
        if (flight_.size() < most) break;
        result_ready_.wait_for(lock, std::chrono::milliseconds(250));
        if (progress_) show_progress(false);
    }
    emit_ready(lock);
}

void Pool::emit_ready(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        auto it = flight_.find(next_emit_);
        if (it == flight_.end() || !it->second.second) return;
        auto entry = std::move(it->second);
        flight_.erase(it);
        ++next_emit_;
        ++checked_;
        if (entry.second->status == Status::fail) ++failed_;
        if (entry.second->status == Status::skipped) ++skipped_;
        lock.unlock();
        emit_(entry.first, *entry.second);
        lock.lock();
    }
}

void Pool::drain() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        emit_ready(lock);
        if (flight_.empty()) break;
        result_ready_.wait_for(lock, std::chrono::milliseconds(250));
        if (progress_) show_progress(false);
    }
    if (progress_) show_progress(true);
}

// Called with the lock held.
void Pool::show_progress(bool final) {
    char text[160];
    int n = 0;
    if (!final)
        n = std::snprintf(
            text, sizeof text, "\rgapcheck: %llu checked, %llu failed, %llu skipped, %zu in work",
            static_cast<unsigned long long>(checked_), static_cast<unsigned long long>(failed_),
            static_cast<unsigned long long>(skipped_), flight_.size());
    std::string line = final ? "\r" : std::string(text, static_cast<size_t>(n));
    // Blank out what is left of a longer status.
    const size_t shown = line.size();
    if (shown < last_status_) line.append(last_status_ - shown, ' ');
    if (final) line += "\r";
    last_status_ = final ? 0 : shown;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace gapcheck
