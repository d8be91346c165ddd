// The reply tokens that are not rows: LOGINACK, ENVCHANGE, INFO/ERROR, DONE, RETURNSTATUS.
#pragma once

#include "Wire.h"

#include <array>

namespace tds {

enum class Token : std::uint8_t {
    ReturnStatus = 0x79,
    ColMetadata = 0x81,
    Error = 0xAA,
    Info = 0xAB,
    ReturnValue = 0xAC,
    LoginAck = 0xAD,
    Row = 0xD1,
    NbcRow = 0xD2,
    EnvChange = 0xE3,
    Done = 0xFD,
    DoneProc = 0xFE,
    DoneInProc = 0xFF,
};

// DONE status bits.
constexpr std::uint16_t kDoneFinal = 0x00;
constexpr std::uint16_t kDoneMore = 0x01;
constexpr std::uint16_t kDoneError = 0x02;
constexpr std::uint16_t kDoneInTransaction = 0x04;
constexpr std::uint16_t kDoneCount = 0x10;
constexpr std::uint16_t kDoneAttention = 0x20;

// Current command numbers carried by DONE.
constexpr std::uint16_t kCmdSelect = 0xC1;
constexpr std::uint16_t kCmdInsert = 0xC3;
constexpr std::uint16_t kCmdDelete = 0xC4;
constexpr std::uint16_t kCmdUpdate = 0xC5;
constexpr std::uint16_t kCmdExecute = 0xE0;

constexpr std::uint32_t kTdsVersion74 = 0x74000004;

// The collation the server announces: Chinese_PRC_CI_AS (LCID 0x0804, code page 936).
constexpr std::array<std::uint8_t, 5> kCollation = {0x04, 0x08, 0xD0, 0x00, 0x00};

void writeLoginAck(ByteWriter& w, std::string_view programName);

enum class EnvChange : std::uint8_t {
    Database = 1,
    Language = 2,
    PacketSize = 4,
    Collation = 7,
    BeginTransaction = 8,
    CommitTransaction = 9,
    RollbackTransaction = 10,
};
// Text changes: database, language, packet size.
void writeEnvChange(ByteWriter& w, EnvChange type, std::string_view newValue, std::string_view oldValue);
void writeCollationChange(ByteWriter& w);
// Transaction changes: begin carries the new descriptor, commit and rollback the old one.
void writeTransactionChange(ByteWriter& w, EnvChange type, std::uint64_t descriptor);

struct ServerMessage {
    std::int32_t number = 0;
    std::uint8_t state = 1;
    std::uint8_t severity = 0; // class: up to 10 informational, above 10 an error
    std::string text;
    std::string procedure;
    std::int32_t line = 1;
};
void writeMessage(ByteWriter& w, const ServerMessage& message, std::string_view serverName);

void writeDone(ByteWriter& w, Token token, std::uint16_t status, std::uint16_t command, std::uint64_t rows);
void writeReturnStatus(ByteWriter& w, std::int32_t status);
// RETURNVALUE of an int output parameter of an RPC call (the handle sp_prepare gives back).
void writeReturnValue(ByteWriter& w, std::uint16_t ordinal, std::string_view name, std::int32_t value);

} // namespace tds
