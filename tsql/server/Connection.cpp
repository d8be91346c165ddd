// Socket reads with time limits, the login sequence, and the request loop of one client.
#include "Connection.h"

#include "Login.h"
#include "Logins.h"
#include "Requests.h"
#include "Tls.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace tds::server {

namespace {

// The connection ends without an error to report: the client left, idled or the server stops.
struct Closed {
    std::string why;
};

constexpr std::chrono::seconds kWithinMessage{60};
constexpr std::size_t kMaxMessage = 64 * 1024 * 1024;

class Socket {
public:
    Socket(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}
    ~Socket() {
        if (ssl_)
            SSL_shutdown(ssl_.get());
        ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    // From now on every byte goes through TLS.
    void useTls(Ssl ssl) { ssl_ = std::move(ssl); }

    // Waits until data arrives; Closed after the timeout or when the server stops.
    void waitReadable(std::chrono::milliseconds timeout, bool stopMatters) {
        if (ssl_ && SSL_pending(ssl_.get()) > 0)
            return;
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int count = stopMatters && stopFd_ >= 0 ? 2 : 1;
        for (;;) {
            const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(timeout.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                throw Closed{std::string("poll failed: ") + std::strerror(errno)};
            if (ready == 0)
                throw Closed{"idle for " + std::to_string(timeout.count() / 1000) + " s"};
            if (count == 2 && (fds[1].revents & POLLIN) != 0)
                throw Closed{"server stopping"};
            return;
        }
    }

    bool readableNow() {
        if (ssl_ && SSL_pending(ssl_.get()) > 0)
            return true;
        pollfd fd{fd_, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
    }

    void readExact(std::uint8_t* into, std::size_t count, std::chrono::milliseconds timeout) {
        while (count > 0) {
            waitReadable(timeout, false);
            if (ssl_) {
                const int got =
                    SSL_read(ssl_.get(), into, static_cast<int>(std::min<std::size_t>(count, 1 << 20)));
                if (got <= 0) {
                    const int error = SSL_get_error(ssl_.get(), got);
                    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
                        continue;
                    throw Closed{error == SSL_ERROR_ZERO_RETURN ? "client closed the connection"
                                                                : sslError("TLS read failed")};
                }
                into += got;
                count -= static_cast<std::size_t>(got);
                continue;
            }
            const ssize_t got = ::recv(fd_, into, count, 0);
            if (got == 0)
                throw Closed{"client closed the connection"};
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                throw Closed{std::string("receive failed: ") + std::strerror(errno)};
            }
            into += got;
            count -= static_cast<std::size_t>(got);
        }
    }

    void writeAll(std::span<const std::uint8_t> data) {
        while (!data.empty()) {
            if (ssl_) {
                const int sent = SSL_write(ssl_.get(), data.data(), static_cast<int>(data.size()));
                if (sent <= 0)
                    throw Closed{sslError("TLS write failed")};
                data = data.subspan(static_cast<std::size_t>(sent));
                continue;
            }
            const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR)
                    continue;
                throw Closed{std::string("send failed: ") + std::strerror(errno)};
            }
            data = data.subspan(static_cast<std::size_t>(sent));
        }
    }

private:
    int fd_;
    int stopFd_;
    Ssl ssl_;
};

class Client {
public:
    Client(int fd, const ServerSettings& settings)
        : socket_(fd, settings.stopFd), settings_(settings), assembler_(kMaxMessage),
          reply_([this](std::span<const std::uint8_t> bytes) { socket_.writeAll(bytes); },
                 kDefaultPacketSize) {}

    void run() {
        Message prelogin = nextMessage(loginWait());
        if (prelogin.type != static_cast<std::uint8_t>(PacketType::Prelogin))
            throw ProtocolError("first message of type " + std::to_string(prelogin.type) + ", not PRELOGIN");
        const Prelogin request = parsePrelogin(prelogin.payload);
        // With a certificate every connection is encrypted whole; without one, none is.
        Encryption answer = Encryption::NotSupported;
        if (settings_.tls)
            answer = request.encryption == Encryption::NotSupported ? Encryption::Required : Encryption::On;
        reply_.append(buildPrelogin(answer));
        reply_.finish();
        if (answer == Encryption::Required)
            throw Closed{"the client cannot encrypt and this listener requires it"};
        if (answer == Encryption::On)
            startTls();

        Message login = nextMessage(loginWait());
        if (login.type != static_cast<std::uint8_t>(PacketType::Login7))
            throw ProtocolError("message of type " + std::to_string(login.type) + " where LOGIN7 was due");
        if (!logIn(parseLogin7(login.payload)))
            return;

        for (;;) {
            Message message = nextMessage(settings_.idleTimeout);
            if (message.resetConnection && message.type != static_cast<std::uint8_t>(PacketType::Attention))
                requests_->reset(tsql::Session::open(settings_.database, clientSessionOptions()));
            switch (static_cast<PacketType>(message.type)) {
            case PacketType::SqlBatch:
                requests_->sqlBatch(message.payload, reply_);
                break;
            case PacketType::Rpc:
                requests_->rpc(message.payload, reply_);
                break;
            case PacketType::TransactionManager:
                requests_->transactionManager(message.payload, reply_);
                break;
            case PacketType::Attention:
                acknowledgeAttention();
                break;
            default:
                unsupported(message.type);
                break;
            }
            attentionSeen_ = false;
        }
    }

private:
    Message nextMessage(std::chrono::milliseconds idle) {
        for (;;) {
            std::uint8_t header[kHeaderSize];
            socket_.waitReadable(assembler_.inMessage() ? kWithinMessage : idle, !assembler_.inMessage());
            socket_.readExact(header, kHeaderSize, kWithinMessage);
            const PacketHeader h = parseHeader(header, packetLimit_);
            Bytes payload(h.length - kHeaderSize);
            socket_.readExact(payload.data(), payload.size(), kWithinMessage);
            if (auto message = assembler_.add(h, payload))
                return std::move(*message);
        }
    }

    // How long a client that has not logged in yet may keep quiet.
    std::chrono::milliseconds loginWait() const {
        return std::min<std::chrono::milliseconds>(std::chrono::seconds(60), settings_.idleTimeout);
    }

    // The TLS handshake, carried in PRELOGIN packets both ways.
    void startTls() {
        TlsHandshake handshake(settings_.tls);
        for (int round = 0;; ++round) {
            if (round > 16)
                throw ProtocolError("TLS handshake of more than 16 rounds");
            const Message message = nextMessage(loginWait());
            if (message.type != static_cast<std::uint8_t>(PacketType::Prelogin))
                throw ProtocolError("message of type " + std::to_string(message.type) +
                                    " inside the TLS handshake");
            bool done = false;
            try {
                done = handshake.feed(message.payload);
            } catch (const std::runtime_error& e) {
                throw Closed{e.what()};
            }
            const std::string output = handshake.output();
            if (!output.empty())
                sendPackets(PacketType::Prelogin, output);
            if (done)
                break;
        }
        socket_.useTls(handshake.onSocket(socket_.fd()));
    }

    // Bytes as packets of one type, at most the default packet size each, the last one ending
    // the message.
    void sendPackets(PacketType type, std::string_view bytes) {
        std::uint8_t number = 1;
        do {
            const std::size_t part = std::min(bytes.size(), kDefaultPacketSize - kHeaderSize);
            const std::size_t length = part + kHeaderSize;
            ByteWriter packet;
            packet.u8(static_cast<std::uint8_t>(type));
            packet.u8(part == bytes.size() ? kStatusEndOfMessage : 0);
            packet.u16be(static_cast<std::uint16_t>(length));
            packet.u16be(0);
            packet.u8(number++);
            packet.u8(0);
            packet.raw({reinterpret_cast<const std::uint8_t*>(bytes.data()), part});
            socket_.writeAll(packet.bytes());
            bytes.remove_prefix(part);
        } while (!bytes.empty());
    }

    // Asked while rows stream: has the client sent ATTENTION?
    bool attentionArrived() {
        if (attentionSeen_)
            return true;
        if (!socket_.readableNow())
            return false;
        Message message = nextMessage(kWithinMessage);
        if (message.type != static_cast<std::uint8_t>(PacketType::Attention))
            throw ProtocolError("request of type " + std::to_string(message.type) +
                                " sent before the reply to the last one was read");
        attentionSeen_ = true;
        return true;
    }

    // Asked while a statement runs: has the client sent something (ATTENTION, or closed the
    // connection)? Only looks, at most every few milliseconds; attentionArrived reads it.
    bool clientWaiting() {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextLook_)
            return false;
        nextLook_ = now + std::chrono::milliseconds(10);
        return attentionSeen_ || socket_.readableNow();
    }

    void acknowledgeAttention() {
        ByteWriter w;
        writeDone(w, Token::Done, kDoneAttention, 0, 0);
        reply_.append(w.bytes());
        reply_.finish();
    }

    void unsupported(std::uint8_t type) {
        ByteWriter w;
        ServerMessage m;
        m.number = 40518;
        m.severity = 16;
        m.text = "Requests of type " + std::to_string(type) + " are not supported by this server.";
        writeMessage(w, m, settings_.serverName);
        writeDone(w, Token::Done, kDoneError, 0, 0);
        reply_.append(w.bytes());
        reply_.finish();
    }

    bool logIn(const Login7& login) {
        if (login.tdsVersion < 0x72000000)
            throw ProtocolError("TDS version 0x" + std::to_string(login.tdsVersion) + " older than 7.2");
        ByteWriter w;
        if (login.integratedSecurity ||
            !checkLogin(*tsql::Session::open(settings_.database), login.userName, login.password)) {
            ServerMessage m;
            m.number = 18456;
            m.severity = 14;
            m.text = "Login failed for user '" + login.userName + "'.";
            writeMessage(w, m, settings_.serverName);
            writeDone(w, Token::Done, kDoneError, 0, 0);
            reply_.append(w.bytes());
            reply_.finish();
            std::cerr << "tsql-server: login failed for '" << login.userName << "' from host '"
                      << login.hostName << "'\n";
            return false;
        }
        const std::string database = login.database.empty()
                                         ? std::filesystem::path(settings_.database).stem().string()
                                         : login.database;
        writeEnvChange(w, EnvChange::Database, database, "master");
        ServerMessage changed;
        changed.number = 5701;
        changed.severity = 0;
        changed.state = 2;
        changed.text = "Changed database context to '" + database + "'.";
        writeMessage(w, changed, settings_.serverName);
        writeCollationChange(w);
        writeEnvChange(w, EnvChange::Language, "us_english", "");
        ServerMessage language;
        language.number = 5703;
        language.severity = 0;
        language.text = "Changed language setting to us_english.";
        writeMessage(w, language, settings_.serverName);
        writeLoginAck(w, "Microsoft SQL Server");
        const std::size_t packetSize =
            std::clamp<std::size_t>(login.packetSize == 0 ? kDefaultPacketSize : login.packetSize,
                                    kMinPacketSize, settings_.maxPacketSize);
        writeEnvChange(w, EnvChange::PacketSize, std::to_string(packetSize),
                       std::to_string(kDefaultPacketSize));
        writeDone(w, Token::Done, kDoneFinal, 0, 0);
        reply_.append(w.bytes());
        reply_.finish();
        reply_.setPacketSize(packetSize);
        packetLimit_ = std::max(packetSize, kDefaultPacketSize);
        requests_ = std::make_unique<Requests>(
            tsql::Session::open(settings_.database, clientSessionOptions()), settings_.serverName,
            [this] { return attentionArrived(); }, [this] { return clientWaiting(); });
        return true;
    }

    Socket socket_;
    const ServerSettings& settings_;
    MessageAssembler assembler_;
    ReplyWriter reply_;
    std::size_t packetLimit_ = kDefaultPacketSize;
    std::unique_ptr<Requests> requests_;
    bool attentionSeen_ = false;
    std::chrono::steady_clock::time_point nextLook_{};
};

} // namespace

void serveConnection(int fd, const ServerSettings& settings) {
    try {
        Client client(fd, settings);
        client.run();
    } catch (const Closed&) {
    } catch (const ProtocolError& e) {
        std::cerr << "tsql-server: closing a connection that broke the protocol: " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "tsql-server: closing a connection after an error: " << e.what() << "\n";
    }
}

} // namespace tds::server
