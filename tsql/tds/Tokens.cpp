// Encoding of the reply tokens other than result sets.
#include "Tokens.h"

namespace tds {

namespace {

// Writes a token whose body follows a two-byte length.
template <typename Body> void withLength(ByteWriter& w, Token token, Body&& body) {
    w.u8(static_cast<std::uint8_t>(token));
    const std::size_t at = w.size();
    w.u16(0);
    body();
    w.patchU16(at, static_cast<std::uint16_t>(w.size() - at - 2));
}

} // namespace

void writeLoginAck(ByteWriter& w, std::string_view programName) {
    withLength(w, Token::LoginAck, [&] {
        w.u8(1); // SQL interface
        w.u32be(kTdsVersion74);
        w.bVarchar(programName);
        w.u8(16); // program version 16.0.4000
        w.u8(0);
        w.u8(0x0F);
        w.u8(0xA0);
    });
}

void writeEnvChange(ByteWriter& w, EnvChange type, std::string_view newValue, std::string_view oldValue) {
    withLength(w, Token::EnvChange, [&] {
        w.u8(static_cast<std::uint8_t>(type));
        w.bVarchar(newValue);
        w.bVarchar(oldValue);
    });
}

void writeCollationChange(ByteWriter& w) {
    withLength(w, Token::EnvChange, [&] {
        w.u8(static_cast<std::uint8_t>(EnvChange::Collation));
        w.u8(static_cast<std::uint8_t>(kCollation.size()));
        w.raw(kCollation);
        w.u8(0);
    });
}

void writeTransactionChange(ByteWriter& w, EnvChange type, std::uint64_t descriptor) {
    withLength(w, Token::EnvChange, [&] {
        w.u8(static_cast<std::uint8_t>(type));
        if (type == EnvChange::BeginTransaction) {
            w.u8(8);
            w.u64(descriptor);
            w.u8(0);
        } else {
            w.u8(0);
            w.u8(8);
            w.u64(descriptor);
        }
    });
}

void writeMessage(ByteWriter& w, const ServerMessage& message, std::string_view serverName) {
    withLength(w, message.severity > 10 ? Token::Error : Token::Info, [&] {
        w.u32(static_cast<std::uint32_t>(message.number));
        w.u8(message.state);
        w.u8(message.severity);
        w.usVarchar(message.text);
        w.bVarchar(serverName);
        w.bVarchar(message.procedure);
        w.u32(static_cast<std::uint32_t>(message.line));
    });
}

void writeDone(ByteWriter& w, Token token, std::uint16_t status, std::uint16_t command, std::uint64_t rows) {
    w.u8(static_cast<std::uint8_t>(token));
    w.u16(status);
    w.u16(command);
    w.u64(rows);
}

void writeReturnStatus(ByteWriter& w, std::int32_t status) {
    w.u8(static_cast<std::uint8_t>(Token::ReturnStatus));
    w.u32(static_cast<std::uint32_t>(status));
}

void writeReturnValue(ByteWriter& w, std::uint16_t ordinal, std::string_view name, std::int32_t value) {
    constexpr std::uint8_t kIntN = 0x26;
    w.u8(static_cast<std::uint8_t>(Token::ReturnValue));
    w.u16(ordinal);
    w.bVarchar(name);
    w.u8(0x01);    // an output parameter
    w.u32(0);      // user type
    w.u16(0x0001); // nullable
    w.u8(kIntN);
    w.u8(4);
    w.u8(4);
    w.u32(static_cast<std::uint32_t>(value));
}

} // namespace tds
