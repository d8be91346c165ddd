// Runs the requests of one logged-in connection on its engine session and writes the reply
// tokens: SQL batches, RPC calls (sp_executesql, the prepared statements of sp_prepare,
// sp_prepexec, sp_execute and sp_unprepare, sp_pkeys) and transaction-manager requests.
#pragma once

#include "BatchTokens.h"
#include "Packet.h"
#include "Rpc.h"

#include "tsql/Engine.h"

#include <functional>
#include <map>
#include <memory>

namespace tds::server {

class Requests {
public:
    // attention() reads an ATTENTION the client sent, if any: true cancels the batch. waiting()
    // only looks whether the client sent something, cheaply enough to be asked often while a
    // statement runs.
    Requests(std::unique_ptr<tsql::Session> session, std::string serverName, std::function<bool()> attention,
             std::function<bool()> waiting);

    void sqlBatch(std::span<const std::uint8_t> payload, ReplyWriter& reply);
    void rpc(std::span<const std::uint8_t> payload, ReplyWriter& reply);
    void transactionManager(std::span<const std::uint8_t> payload, ReplyWriter& reply);
    // Replaces the session by a fresh one on the same file (the client's reset-connection flag).
    void reset(std::unique_ptr<tsql::Session> session);

    CodePage& codePage() { return codePage_; }
    tsql::Session& session() { return *session_; }

private:
    // Runs text on the engine, its results, messages, errors and DONE tokens going to tokens;
    // the reply's end is left to the caller.
    void run(std::string_view text, BatchTokens& tokens);
    BatchTokens tokensFor(ReplyWriter& reply, Token doneToken);
    void transactionChanges(BatchTokens& tokens, int before, std::string_view text);
    void callProcedure(const RpcCall& call, ReplyWriter& reply, bool last);
    // sp_prepare and sp_prepexec: keeps the statement under a new handle; nullopt (with the
    // error sent) when the call lacks the statement or the connection holds too many.
    std::optional<std::int32_t> prepare(const RpcCall& call, BatchTokens& tokens);

    std::unique_ptr<tsql::Session> session_;
    std::string serverName_;
    std::function<bool()> attention_;
    std::function<bool()> waiting_;
    CodePage codePage_;
    std::uint64_t transactionId_ = 0;
    struct Prepared {
        std::string definitions; // "@P1 int, @P2 nvarchar(4000)"
        std::string statement;
    };
    std::map<std::int32_t, Prepared> prepared_;
    std::int32_t nextHandle_ = 1;
};

} // namespace tds::server
