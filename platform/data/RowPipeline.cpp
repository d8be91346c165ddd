/*
 * Builds a RowSet from rows as the engine reads them. The first 2048 rows are converted in place;
 * later rows are swapped into 256-row chunks that one worker thread converts through the same
 * builder. Chunks pass to the worker through a queue under one mutex, and converted chunks come
 * back as spares that are reused. A worker failure is kept and rethrown on the reading thread at
 * the next hand-over or at finish.
 */
#include "RowPipeline.h"

#include <pthread.h>

#include <system_error>

namespace {

// Rows converted in place before a worker is worth starting, and rows per hand-over.
constexpr std::size_t kRowsInPlace = 2048;
constexpr std::size_t kChunkRows = 256;

} // namespace

PipelinedRowSetBuilder::PipelinedRowSetBuilder(const std::vector<tsql::Column>& columns)
    : builder_(columns) {}

PipelinedRowSetBuilder::~PipelinedRowSetBuilder() {
    stopWorker(true);
}

void PipelinedRowSetBuilder::add(std::vector<tsql::Value>& row) {
    if (!worker_.joinable()) {
        if (rowsInPlace_ < kRowsInPlace || noWorker_) {
            builder_.add(row);
            ++rowsInPlace_;
            return;
        }
        // The 2049th row starts the worker, and its chunk carries rows 2049 to 2304; each slot
        // gets one value per column, so the first swaps hand the engine a row of the right width.
        filling_.rows.assign(kChunkRows, std::vector<tsql::Value>(builder_.columnCount()));
        try {
            worker_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had (a process limit): the rest is converted here, as a short
            // list is.
            noWorker_ = true;
            builder_.add(row);
            return;
        }
    }
    filling_.rows[filling_.count++].swap(row);
    if (filling_.count == kChunkRows)
        handOver();
}

void PipelinedRowSetBuilder::handOver() {
    std::unique_lock lock(mutex_);
    if (failure_) {
        lock.unlock();
        // stopWorker locks mutex_ itself, so the lock is released before rethrowFailure joins the
        // worker.
        rethrowFailure();
    }
    full_.push_back(std::move(filling_));
    if (spare_.empty()) {
        // With no spare chunk, a fresh one is sized like the first.
        filling_ = Chunk();
        filling_.rows.assign(kChunkRows, std::vector<tsql::Value>(builder_.columnCount()));
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    filling_.count = 0;
    lock.unlock();
    ready_.notify_one();
}

void PipelinedRowSetBuilder::run() {
    pthread_setname_np(pthread_self(), "row-convert");
    std::unique_lock lock(mutex_);
    for (;;) {
        ready_.wait(lock, [this] { return dropped_ || ended_ || !full_.empty(); });
        // With ended_ set, the worker keeps taking chunks until the queue is empty, so finish
        // loses no rows; dropped_ leaves queued chunks unconverted.
        if (dropped_ || full_.empty())
            return;
        Chunk chunk = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        try {
            for (std::size_t i = 0; i < chunk.count; ++i)
                builder_.add(chunk.rows[i]);
        } catch (...) {
            // The worker stops at its first failure; chunks queued later stay unconverted, and the
            // reading thread learns of the failure at its next hand-over or in finish.
            lock.lock();
            failure_ = std::current_exception();
            return;
        }
        lock.lock();
        spare_.push_back(std::move(chunk));
    }
}

void PipelinedRowSetBuilder::stopWorker(bool drop) {
    if (!worker_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        (drop ? dropped_ : ended_) = true;
    }
    ready_.notify_one();
    worker_.join();
}

void PipelinedRowSetBuilder::rethrowFailure() {
    stopWorker(true);
    std::rethrow_exception(failure_);
}

RowSet PipelinedRowSetBuilder::finish() {
    if (worker_.joinable()) {
        // The last chunk is usually partial; count marks how many of its slots hold rows read.
        if (filling_.count > 0)
            handOver();
        stopWorker(false);
        if (failure_)
            std::rethrow_exception(failure_);
    }
    return builder_.take();
}
