// Batches, RPC calls and transaction requests run on the engine, their results as tokens.
#include "Requests.h"

#include "SystemProcedures.h"

#include <algorithm>

namespace tds::server {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string textOf(std::span<const std::uint8_t> utf16) {
    return utf8FromUtf16(utf16);
}

// A statement with each declared parameter made a variable set to the value passed (by name, or
// by position where the client gave none), all on the statement's first line, so that error
// lines stay those of the statement.
std::string withParameters(std::string_view definitions, std::string_view statement,
                           std::span<const RpcParam> values) {
    std::string declarations;
    const auto parts = splitParamDefinitions(definitions);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& [name, type] = parts[i];
        const RpcParam* value = nullptr;
        for (const RpcParam& p : values)
            if (lower(p.name) == lower(name))
                value = &p;
        if (!value && i < values.size() && values[i].name.empty())
            value = &values[i];
        declarations.append("DECLARE ").append(name).append(" ").append(type);
        if (value)
            declarations.append(" = ").append(value->literal);
        declarations += "; ";
    }
    return declarations + std::string(statement);
}

enum class Procedure { ExecuteSql, Prepare, PrepExec, Execute, Unprepare, Other };

// The procedures of prepared and parameterised statements, called by number or by name.
Procedure procedureOf(const RpcCall& call) {
    if (call.procId) {
        switch (*call.procId) {
        case ProcId::ExecuteSql:
            return Procedure::ExecuteSql;
        case ProcId::Prepare:
            return Procedure::Prepare;
        case ProcId::PrepExec:
            return Procedure::PrepExec;
        case ProcId::Execute:
            return Procedure::Execute;
        case ProcId::Unprepare:
            return Procedure::Unprepare;
        default:
            return Procedure::Other;
        }
    }
    std::string_view name = call.procedure;
    for (std::string_view prefix : {"sys.", "dbo."})
        if (name.starts_with(prefix))
            name.remove_prefix(prefix.size());
    if (name == "sp_executesql")
        return Procedure::ExecuteSql;
    if (name == "sp_prepare")
        return Procedure::Prepare;
    if (name == "sp_prepexec")
        return Procedure::PrepExec;
    if (name == "sp_execute")
        return Procedure::Execute;
    if (name == "sp_unprepare")
        return Procedure::Unprepare;
    return Procedure::Other;
}

// The text of a string parameter; empty when it is missing or NULL.
std::string_view textParam(const RpcCall& call, std::size_t index) {
    if (index >= call.params.size() || !call.params[index].text)
        return {};
    return *call.params[index].text;
}

constexpr std::size_t kMaxPrepared = 65536;

} // namespace

Requests::Requests(std::unique_ptr<tsql::Session> session, std::string serverName,
                   std::function<bool()> attention, std::function<bool()> waiting)
    : session_(std::move(session)), serverName_(std::move(serverName)), attention_(std::move(attention)),
      waiting_(std::move(waiting)) {
    session_->setCancelCheck(waiting_);
}

void Requests::reset(std::unique_ptr<tsql::Session> session) {
    session_ = std::move(session);
    prepared_.clear();
    session_->setCancelCheck(waiting_);
}

BatchTokens Requests::tokensFor(ReplyWriter& reply, Token doneToken) {
    return BatchTokens(reply, codePage_, *session_, serverName_, doneToken, attention_);
}

void Requests::transactionChanges(BatchTokens& tokens, int before, std::string_view text) {
    const int after = session_->transactionCount();
    ByteWriter w;
    if (before == 0 && after > 0) {
        writeTransactionChange(w, EnvChange::BeginTransaction, ++transactionId_);
    } else if (before > 0 && after == 0) {
        // Ended by ROLLBACK, or rolled back by an error or a cancel.
        const bool rolledBack = tokens.failed() || tokens.cancelled() ||
                                lower(std::string(text)).find("rollback") != std::string::npos;
        writeTransactionChange(w, rolledBack ? EnvChange::RollbackTransaction : EnvChange::CommitTransaction,
                               transactionId_);
    }
    tokens.appendOther(w.bytes());
}

void Requests::run(std::string_view text, BatchTokens& tokens) {
    const int before = session_->transactionCount();
    try {
        session_->executeStreamed(text, tokens);
    } catch (const Cancelled&) {
        tokens.markCancelled();
    } catch (const tsql::Error& e) {
        // The errors of a batch that ran reached tokens as they happened; one without a batch
        // (a syntax error) stopped it before its first statement.
        if (!e.batch)
            tokens.error(e);
    } catch (const std::exception& e) {
        tokens.serverError(50000, 16, 1, e.what(), 1);
    }
    // The engine stopped because the client sent something: read that ATTENTION.
    if (tokens.cancelled())
        attention_();
    transactionChanges(tokens, before, text);
}

void Requests::sqlBatch(std::span<const std::uint8_t> payload, ReplyWriter& reply) {
    const std::string text = textOf(skipAllHeaders(payload));
    BatchTokens tokens = tokensFor(reply, Token::Done);
    run(text, tokens);
    tokens.finishBatch(session_->transactionCount() > 0 ? kDoneInTransaction : 0);
    reply.finish();
}

std::optional<std::int32_t> Requests::prepare(const RpcCall& call, BatchTokens& tokens) {
    if (call.params.size() < 3 || !call.params[2].text) {
        tokens.serverError(
            8178, 16, 1, "The parameterized query expects the parameter '@stmt', which was not supplied.", 1);
        return std::nullopt;
    }
    if (prepared_.size() >= kMaxPrepared) {
        tokens.serverError(8179, 16, 2,
                           "This connection holds " + std::to_string(kMaxPrepared) +
                               " prepared statements; unprepare some before preparing more.",
                           1);
        return std::nullopt;
    }
    while (prepared_.contains(nextHandle_) || nextHandle_ <= 0)
        nextHandle_ = nextHandle_ <= 0 ? 1 : nextHandle_ + 1;
    const std::int32_t handle = nextHandle_++;
    prepared_[handle] = Prepared{std::string(textParam(call, 1)), *call.params[2].text};
    return handle;
}

void Requests::callProcedure(const RpcCall& call, ReplyWriter& reply, bool last) {
    BatchTokens tokens = tokensFor(reply, Token::DoneInProc);
    std::optional<std::int32_t> handleOut; // the output parameter of sp_prepare and sp_prepexec
    const std::span<const RpcParam> params(call.params);
    switch (procedureOf(call)) {
    case Procedure::ExecuteSql:
        if (call.params.empty() || !call.params[0].text)
            tokens.serverError(214, 16, 2,
                               "Procedure expects parameter '@statement' of type 'ntext/nchar/nvarchar'.", 1);
        else
            run(withParameters(textParam(call, 1), *call.params[0].text,
                               params.subspan(std::min<std::size_t>(2, params.size()))),
                tokens);
        break;
    case Procedure::Prepare:
        handleOut = prepare(call, tokens);
        break;
    case Procedure::PrepExec:
        handleOut = prepare(call, tokens);
        if (handleOut)
            run(withParameters(textParam(call, 1), *call.params[2].text, params.subspan(3)), tokens);
        break;
    case Procedure::Execute:
    case Procedure::Unprepare: {
        const std::optional<std::int64_t> handle =
            call.params.empty() ? std::nullopt : call.params[0].integer;
        const auto found = handle ? prepared_.find(static_cast<std::int32_t>(*handle)) : prepared_.end();
        if (found == prepared_.end()) {
            tokens.serverError(8179, 16, 4,
                               "Could not find prepared statement with handle " +
                                   (handle ? std::to_string(*handle) : std::string("NULL")) + ".",
                               1);
        } else if (procedureOf(call) == Procedure::Unprepare) {
            prepared_.erase(found);
        } else {
            const Prepared& statement = found->second;
            run(withParameters(statement.definitions, statement.statement, params.subspan(1)), tokens);
        }
        break;
    }
    case Procedure::Other:
        if (const std::optional<SystemProcedure> system =
                call.procedure.empty() ? std::nullopt : systemProcedure(call.procedure)) {
            // Parameters by name, or by position where the client gave none.
            std::string declarations;
            for (std::size_t i = 0; i < system->parameters.size(); ++i) {
                const auto& [name, type] = system->parameters[i];
                const RpcParam* value = nullptr;
                for (const RpcParam& p : call.params)
                    if (lower(p.name) == name)
                        value = &p;
                if (!value && i < call.params.size() && call.params[i].name.empty())
                    value = &call.params[i];
                declarations.append("DECLARE ").append(name).append(" ").append(type).append(" = ");
                declarations.append(value ? value->literal : "NULL").append("; ");
            }
            run(declarations + system->body, tokens);
        } else {
            const std::string name = call.procedure.empty()
                                         ? "#" + std::to_string(static_cast<int>(*call.procId))
                                         : call.procedure;
            tokens.serverError(2812, 16, 62, "Could not find stored procedure '" + name + "'.", 1);
        }
        break;
    }
    tokens.flush();
    ByteWriter w;
    writeReturnStatus(w, tokens.failed() ? -6 : 0);
    if (handleOut)
        writeReturnValue(w, 0, call.params[0].name, *handleOut);
    std::uint16_t status = last ? kDoneFinal : kDoneMore;
    if (tokens.failed())
        status |= kDoneError;
    if (tokens.cancelled())
        status |= kDoneAttention;
    if (session_->transactionCount() > 0)
        status |= kDoneInTransaction;
    // As on SQL Server, the call's DONEPROC repeats its last row count.
    if (tokens.lastCount() && !tokens.failed() && !tokens.cancelled())
        status |= kDoneCount;
    writeDone(w, Token::DoneProc, status, kCmdExecute, tokens.lastCount().value_or(0));
    reply.append(w.bytes());
    if (tokens.cancelled())
        throw Cancelled{};
}

void Requests::rpc(std::span<const std::uint8_t> payload, ReplyWriter& reply) {
    const std::vector<RpcCall> calls = parseRpc(payload, codePage_);
    try {
        for (std::size_t i = 0; i < calls.size(); ++i)
            callProcedure(calls[i], reply, i + 1 == calls.size());
    } catch (const Cancelled&) {
    }
    reply.finish();
}

void Requests::transactionManager(std::span<const std::uint8_t> payload, ReplyWriter& reply) {
    ByteReader r(skipAllHeaders(payload));
    const std::uint16_t request = r.u16();
    std::string text;
    switch (request) {
    case 5: // begin
        text = "BEGIN TRANSACTION";
        break;
    case 7: // commit
        text = "COMMIT TRANSACTION";
        break;
    case 8: // rollback
        text = "ROLLBACK TRANSACTION";
        break;
    case 9: // save point
        text = "SAVE TRANSACTION";
        break;
    default:
        break;
    }
    BatchTokens tokens = tokensFor(reply, Token::Done);
    if (text.empty()) {
        tokens.serverError(8522, 16, 1,
                           "Transaction manager request " + std::to_string(request) +
                               " is not supported by this server.",
                           1);
    } else {
        if (request == 9 || request == 5) {
            // A name may follow (after the isolation level of a begin).
            if (request == 5)
                r.u8();
            if (!r.atEnd()) {
                const std::string name = r.bVarchar();
                if (!name.empty())
                    text += " " + name;
            }
        }
        run(text, tokens);
        // A commit or rollback that asks to begin a new transaction at once.
        if (!tokens.failed() && (request == 7 || request == 8) && !r.atEnd()) {
            r.bVarchar();
            if (!r.atEnd() && (r.u8() & 0x01) != 0)
                run("BEGIN TRANSACTION", tokens);
        }
    }
    tokens.finishBatch(session_->transactionCount() > 0 ? kDoneInTransaction : 0);
    reply.finish();
}

} // namespace tds::server
