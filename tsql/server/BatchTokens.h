// The reply tokens of one batch or procedure call while the engine runs it: result sets,
// messages and errors in the order they happen, and one DONE per statement as SQL Server sends
// them (with its row count unless SET NOCOUNT is ON, DONE_MORE on all but the last).
#pragma once

#include "Packet.h"
#include "Results.h"

#include "tsql/Engine.h"

#include <functional>
#include <optional>

namespace tds::server {

// Thrown out of a running batch when the client sent ATTENTION.
struct Cancelled {};

// The engine's error when its cancel check stopped the batch.
constexpr int kCancelledByClient = 3617;

class BatchTokens final : public tsql::RowReceiver {
public:
    // doneToken: DONE for a batch, DONEINPROC inside a procedure call. attention() is asked now
    // and then while rows stream; true cancels the batch.
    BatchTokens(ReplyWriter& reply, CodePage& codePage, const tsql::Session& session,
                std::string_view serverName, Token doneToken, const std::function<bool()>& attention);

    void startResultSet(const std::vector<tsql::Column>& columns) override;
    void row(std::vector<tsql::Value>& values) override;
    void endResultSet(std::size_t index) override;
    void message(const std::string& text) override;
    void error(const tsql::Error& error) override;
    void statementDone(Counted kind, std::int64_t rows) override;

    // An error of the server's own (not the engine's), as the engine's are sent.
    void serverError(int number, int severity, int state, const std::string& text, int line);
    // Tokens that belong to no statement (ENVCHANGE), before the last statement's DONE.
    void appendOther(std::span<const std::uint8_t> bytes);
    // The batch ends: the last statement's DONE loses DONE_MORE and gains extraStatus; without
    // one a DONE of its own ends the reply.
    void finishBatch(std::uint16_t extraStatus);
    // Inside a procedure call: the last statement's DONEINPROC goes out as it is (the caller
    // ends the call with DONEPROC).
    void flush();

    bool failed() const { return failed_; }
    // The row count of the last statement that gave one (nullopt under SET NOCOUNT ON), which a
    // procedure call's DONEPROC carries as well.
    std::optional<std::uint64_t> lastCount() const { return lastCount_; }
    bool cancelled() const { return cancelled_; }
    // The batch ended by ATTENTION (the engine's cancel error or a check while rows streamed).
    void markCancelled();

private:
    struct Done {
        std::uint16_t status = 0;
        std::uint16_t command = 0;
        std::uint64_t rows = 0;
    };
    // The DONE of a finished statement waits until the next token shows whether more follow.
    void setPending(Done done);
    void writePending(bool more, std::uint16_t extraStatus = 0);
    void closeOpenSet(std::uint16_t status);

    ReplyWriter& reply_;
    CodePage& codePage_;
    const tsql::Session& session_;
    std::string_view serverName_;
    Token doneToken_;
    const std::function<bool()>& attention_;
    std::vector<WireColumn> columns_;
    ByteWriter buffer_;
    std::uint64_t rows_ = 0;
    bool open_ = false;
    std::optional<Done> pending_;
    bool failed_ = false;
    bool cancelled_ = false;
    std::optional<std::uint64_t> lastCount_;
};

} // namespace tds::server
