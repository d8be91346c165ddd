// A large result set converted on a worker thread while the engine goes on reading it, so that
// reading and converting overlap instead of adding up. Small result sets are converted in place.
#pragma once

#include "EmbeddedRowSet.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class PipelinedRowSetBuilder {
public:
    explicit PipelinedRowSetBuilder(const std::vector<tsql::Column>& columns);
    // Stops the worker, if any, dropping what it has not converted (the batch failed).
    ~PipelinedRowSetBuilder();
    PipelinedRowSetBuilder(const PipelinedRowSetBuilder&) = delete;
    PipelinedRowSetBuilder& operator=(const PipelinedRowSetBuilder&) = delete;

    // One row. Once a worker runs, the values are taken and row is left holding as many values
    // of an earlier row, whose buffers the engine can fill again.
    void add(std::vector<tsql::Value>& row);
    // Every row converted, in the order they came; rethrows a failure of the worker.
    RowSet finish();

private:
    // Rows taken as they came; their values keep their buffers when the chunk is used again.
    struct Chunk {
        std::vector<std::vector<tsql::Value>> rows;
        std::size_t count = 0;
    };

    void handOver();
    void run();
    void stopWorker(bool drop);
    void rethrowFailure();

    // Used on the reading thread until the worker starts, then by the worker alone.
    RowSetBuilder builder_;
    std::size_t rowsInPlace_ = 0;
    bool noWorker_ = false; // a worker could not be started
    Chunk filling_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> full_;
    std::vector<Chunk> spare_;
    bool ended_ = false;
    bool dropped_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};
