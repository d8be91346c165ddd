#include "RowRelease.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Below this many rows freeing costs less than handing the rows over.
constexpr std::size_t kFreedInPlace = 2048;

// Set once the worker is gone (the library unloading): a query closed after that, from the
// destructor of another static object, frees its rows itself.
std::atomic<bool> releaserGone{false};

// One worker for the process, freeing row sets in the order they came. The values are
// reference-counted atomically, so a text still shared with a live row set is safe to drop here.
class RowReleaser {
public:
    RowReleaser() : worker_([this] { run(); }) {}

    ~RowReleaser() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join(); // frees whatever is still pending first
        releaserGone = true;
    }

    RowReleaser(const RowReleaser&) = delete;
    RowReleaser& operator=(const RowReleaser&) = delete;

    void add(RowSet&& rows) {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(std::move(rows));
        }
        wake_.notify_one();
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "row-release");
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty())
                return;
            RowSet rows = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            rows = RowSet();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<RowSet> pending_;
    bool stopping_ = false;
    std::thread worker_; // last: starts once the members it uses exist
};

} // namespace

void ReleaseRowsLater(RowSet&& rows) {
    if (rows.rows.size() < kFreedInPlace || releaserGone) {
        const RowSet freed = std::move(rows);
        return;
    }
    try {
        static RowReleaser releaser;
        releaser.add(std::move(rows));
    } catch (const std::system_error&) {
        // No thread to be had (a process limit): the rows are freed here.
        const RowSet freed = std::move(rows);
    }
}
