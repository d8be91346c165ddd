// Result sets, messages, errors and per-statement DONE tokens, written as the engine runs.
#include "BatchTokens.h"

#include <algorithm>

namespace tds::server {

namespace {

constexpr std::size_t kRowsBetweenAttentionChecks = 256;

std::uint16_t commandOf(tsql::RowReceiver::Counted kind) {
    switch (kind) {
    case tsql::RowReceiver::Counted::Insert:
        return kCmdInsert;
    case tsql::RowReceiver::Counted::Update:
        return kCmdUpdate;
    case tsql::RowReceiver::Counted::Delete:
        return kCmdDelete;
    default:
        return kCmdSelect;
    }
}

} // namespace

BatchTokens::BatchTokens(ReplyWriter& reply, CodePage& codePage, const tsql::Session& session,
                         std::string_view serverName, Token doneToken, const std::function<bool()>& attention)
    : reply_(reply), codePage_(codePage), session_(session), serverName_(serverName), doneToken_(doneToken),
      attention_(attention) {}

void BatchTokens::setPending(Done done) {
    writePending(true);
    pending_ = done;
}

void BatchTokens::writePending(bool more, std::uint16_t extraStatus) {
    if (!pending_)
        return;
    ByteWriter w;
    writeDone(w, doneToken_,
              static_cast<std::uint16_t>(pending_->status | (more ? kDoneMore : 0) | extraStatus),
              pending_->command, pending_->rows);
    reply_.append(w.bytes());
    pending_.reset();
}

// A result set whose statement failed (in TRY, or by an error while its rows were read) ends
// with an error DONE.
void BatchTokens::closeOpenSet(std::uint16_t status) {
    if (!open_)
        return;
    open_ = false;
    setPending({status, kCmdSelect, rows_});
}

void BatchTokens::startResultSet(const std::vector<tsql::Column>& columns) {
    closeOpenSet(kDoneError);
    writePending(true);
    columns_.clear();
    for (const tsql::Column& c : columns)
        columns_.push_back(wireColumn(c));
    ByteWriter w;
    writeColMetadata(w, columns_);
    reply_.append(w.bytes());
    rows_ = 0;
    open_ = true;
}

void BatchTokens::row(std::vector<tsql::Value>& values) {
    buffer_.bytes().clear();
    writeRow(buffer_, columns_, values, codePage_);
    reply_.append(buffer_.bytes());
    if (++rows_ % kRowsBetweenAttentionChecks == 0 && attention_ && attention_())
        throw Cancelled{};
}

void BatchTokens::endResultSet(std::size_t) {
    open_ = false;
    const bool counted = !session_.noCount();
    lastCount_ = counted ? std::optional(rows_) : std::nullopt;
    setPending({static_cast<std::uint16_t>(counted ? kDoneCount : 0), kCmdSelect, rows_});
}

void BatchTokens::message(const std::string& text) {
    closeOpenSet(kDoneError);
    writePending(true);
    ServerMessage m;
    m.number = 0;
    m.severity = 0;
    m.text = text;
    ByteWriter w;
    writeMessage(w, m, serverName_);
    reply_.append(w.bytes());
}

void BatchTokens::error(const tsql::Error& e) {
    if (e.number == kCancelledByClient) {
        markCancelled();
        return;
    }
    serverError(e.number, e.severity, e.state, e.what(), e.line);
}

void BatchTokens::serverError(int number, int severity, int state, const std::string& text, int line) {
    // The statement's rows so far stay sent; the error comes before its DONE.
    const bool inSet = open_;
    open_ = false;
    writePending(true);
    ServerMessage m;
    m.number = number;
    m.severity = static_cast<std::uint8_t>(std::clamp(severity, 11, 25));
    m.state = static_cast<std::uint8_t>(std::clamp(state, 0, 255));
    m.text = text;
    m.line = line;
    ByteWriter w;
    writeMessage(w, m, serverName_);
    reply_.append(w.bytes());
    setPending({kDoneError, static_cast<std::uint16_t>(inSet ? kCmdSelect : 0), inSet ? rows_ : 0});
    failed_ = true;
}

void BatchTokens::statementDone(Counted kind, std::int64_t rows) {
    closeOpenSet(kDoneError);
    if (session_.noCount()) {
        lastCount_.reset();
        return;
    }
    lastCount_ = static_cast<std::uint64_t>(std::max<std::int64_t>(rows, 0));
    setPending({kDoneCount, commandOf(kind), *lastCount_});
}

void BatchTokens::markCancelled() {
    if (open_) {
        open_ = false;
        setPending({0, kCmdSelect, rows_});
    }
    cancelled_ = true;
}

void BatchTokens::appendOther(std::span<const std::uint8_t> bytes) {
    reply_.append(bytes);
}

void BatchTokens::finishBatch(std::uint16_t extraStatus) {
    closeOpenSet(kDoneError);
    if (cancelled_) {
        // The acknowledgement of ATTENTION ends the reply; nothing after it counts.
        writePending(true);
        ByteWriter w;
        writeDone(w, Token::Done, static_cast<std::uint16_t>(kDoneAttention | extraStatus), 0, 0);
        reply_.append(w.bytes());
        return;
    }
    if (!pending_) {
        ByteWriter w;
        writeDone(w, Token::Done, extraStatus, 0, 0);
        reply_.append(w.bytes());
        return;
    }
    writePending(false, extraStatus);
}

void BatchTokens::flush() {
    closeOpenSet(kDoneError);
    writePending(true);
}

} // namespace tds::server
