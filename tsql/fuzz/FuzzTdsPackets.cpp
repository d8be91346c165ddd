// libFuzzer target: any bytes are read as what a client sends to tsql-server. Packets are
// assembled into messages as a connection does (small packets and messages, so that many fit in
// one input), and each message goes to the parser of its type: PRELOGIN, LOGIN7, RPC with its
// typed parameters, the ALL_HEADERS and UTF-16 text of batches, and transaction requests. Every input must
// end in a parse or a tds::ProtocolError: no crash, no hang.
#include "Login.h"
#include "Packet.h"
#include "Rpc.h"

#include <cstddef>
#include <cstdint>

namespace {

void parseMessage(const tds::Message& message, tds::CodePage& codePage) {
    switch (static_cast<tds::PacketType>(message.type)) {
    case tds::PacketType::Prelogin:
        tds::parsePrelogin(message.payload);
        break;
    case tds::PacketType::Login7:
        tds::parseLogin7(message.payload);
        break;
    case tds::PacketType::Rpc:
        tds::parseRpc(message.payload, codePage);
        break;
    case tds::PacketType::SqlBatch:
        static_cast<void>(tds::utf8FromUtf16(tds::skipAllHeaders(message.payload)));
        break;
    case tds::PacketType::TransactionManager: {
        tds::ByteReader r(tds::skipAllHeaders(message.payload));
        r.u16();
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tds::CodePage codePage;
    std::span<const std::uint8_t> input(data, size);
    tds::MessageAssembler assembler(64 * 1024);
    try {
        while (input.size() >= tds::kHeaderSize) {
            const tds::PacketHeader header =
                tds::parseHeader(input.first(tds::kHeaderSize), tds::kMaxPacketSize);
            if (header.length > input.size())
                break;
            const auto payload = input.subspan(tds::kHeaderSize, header.length - tds::kHeaderSize);
            input = input.subspan(header.length);
            if (auto message = assembler.add(header, payload)) {
                try {
                    parseMessage(*message, codePage);
                } catch (const tds::ProtocolError&) {
                    // A malformed message: the connection would close here.
                }
            }
        }
    } catch (const tds::ProtocolError&) {
    }
    return 0;
}
