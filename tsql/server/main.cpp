// tsql-server --database FILE [--listen ADDR:PORT] [--cert FILE --key FILE]
//   (a certificate makes every connection encrypted; an address other than loopback needs one)
//             [--max-connections N] [--max-packet-size BYTES] [--idle-timeout SECONDS]
// tsql-server --database FILE --add-login NAME      (password read from standard input)
//
// Serves an embedded database over TDS 7.4, one engine session per client connection, until
// SIGTERM or SIGINT; then stops accepting, lets running requests finish and closes every
// session (open transactions roll back).
#include "Connection.h"
#include "Logins.h"
#include "Tls.h"

#include "tsql/Engine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <list>
#include <string_view>
#include <thread>

namespace {

using tds::server::ServerSettings;

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

struct Options {
    std::string database;
    std::string listen = "127.0.0.1:1433";
    std::string cert;
    std::string key;
    std::string addLogin;
    std::size_t maxConnections = 64;
    std::size_t maxPacketSize = 16384;
    long idleSeconds = 3600;
};

#ifndef TSQL_VERSION
#define TSQL_VERSION "unversioned"
#endif

const char* const kUsage =
    "usage: tsql-server --database FILE [--listen ADDR:PORT] [--cert FILE --key FILE]\n"
    "                   [--max-connections N] [--max-packet-size BYTES] [--idle-timeout SECONDS]\n"
    "       tsql-server --database FILE --add-login NAME   (password on standard input)\n"
    "       tsql-server --help | --version\n";

int usage(const std::string& problem) {
    std::cerr << "tsql-server: " << problem << "\n" << kUsage << "Try 'tsql-server --help' for more.\n";
    return 2;
}

void printHelp() {
    std::cout << kUsage
              << "\n"
                 "Serves an embedded database file over TDS 7.4, SQL Server's protocol, so that\n"
                 "SQL Server clients (the FreeTDS ODBC driver, python3-tds) can use it.\n"
                 "\n"
                 "  --database FILE          the database file (required)\n"
                 "  --listen ADDR:PORT       where to listen (default 127.0.0.1:1433)\n"
                 "  --max-connections N      clients served at once (default 64)\n"
                 "  --max-packet-size BYTES  largest TDS packet (default 16384)\n"
                 "  --idle-timeout SECONDS   an idle client is disconnected after this (default 3600)\n"
                 "  --add-login NAME         add or change a login (password on standard input), exit\n"
                 "  -h, --help               show this help and exit\n"
                 "  --version                show the version and exit\n";
}

bool parse(int argc, char** argv, Options& o, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            problem = "option " + arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--database" && value.starts_with("-")) {
            problem = "option --database needs a file, not '" + value + "'";
            return false;
        }
        try {
            if (arg == "--database")
                o.database = value;
            else if (arg == "--listen")
                o.listen = value;
            else if (arg == "--cert")
                o.cert = value;
            else if (arg == "--key")
                o.key = value;
            else if (arg == "--add-login")
                o.addLogin = value;
            else if (arg == "--max-connections")
                o.maxConnections = std::stoul(value);
            else if (arg == "--max-packet-size")
                o.maxPacketSize = std::clamp<std::size_t>(std::stoul(value), 512, 32767);
            else if (arg == "--idle-timeout")
                o.idleSeconds = std::stol(value);
            else {
                problem = "unknown option " + arg;
                return false;
            }
        } catch (const std::exception&) {
            problem.assign("option ").append(arg).append(" has an invalid value '").append(value).append("'");
            return false;
        }
    }
    if (o.database.empty()) {
        problem = "--database is required";
        return false;
    }
    return true;
}

int addLogin(const Options& o) {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (password.empty()) {
        std::cerr << "tsql-server: no password for login '" << o.addLogin << "' on standard input\n";
        return 1;
    }
    auto session = tsql::Session::open(o.database);
    tds::server::setLogin(*session, o.addLogin, password);
    std::cerr << "tsql-server: login '" << o.addLogin << "' stored in " << o.database << "\n";
    return 0;
}

// Opens the listening socket; -1 after printing why not.
// With port 0 the system picks a free port; address is then updated to name it.
int listenOn(std::string& address, bool tls) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        std::cerr << "tsql-server: --listen '" << address << "' is not ADDR:PORT\n";
        return -1;
    }
    const std::string host = address.substr(0, colon);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    int port = 0;
    try {
        port = std::stoi(address.substr(colon + 1));
    } catch (const std::exception&) {
        port = -1;
    }
    if (port < 0 || port > 65535 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        std::cerr << "tsql-server: --listen '" << address << "' is not an IPv4 ADDR:PORT\n";
        return -1;
    }
    const bool loopback = (ntohl(addr.sin_addr.s_addr) >> 24) == 127;
    if (!loopback && !tls) {
        std::cerr << "tsql-server: listening on " << host
                  << " would send passwords over the network in clear; give --cert and --key\n";
        return -1;
    }
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
        std::cerr << "tsql-server: cannot listen on " << address << ": " << std::strerror(errno) << "\n";
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        address = host + ":" + std::to_string(ntohs(addr.sin_port));
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            printHelp();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "tsql-server " << TSQL_VERSION << '\n';
            return 0;
        }
    }
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem))
        return usage(problem);
    try {
        if (!options.addLogin.empty())
            return addLogin(options);
        if (options.cert.empty() != options.key.empty())
            return usage("--cert and --key go together");
        tds::server::SslContext tls;
        if (!options.cert.empty())
            tls = tds::server::makeServerContext(options.cert, options.key);
        {
            // Opened once up front, so that a database that cannot be opened stops the start.
            auto session = tsql::Session::open(options.database);
            tds::server::ensureLoginTable(*session);
        }
        const int listener = listenOn(options.listen, tls != nullptr);
        if (listener < 0)
            return 1;
        if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
            std::cerr << "tsql-server: cannot create a pipe: " << std::strerror(errno) << "\n";
            return 1;
        }
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);

        ServerSettings settings;
        settings.database = options.database;
        settings.serverName = "tsql-server";
        settings.maxPacketSize = options.maxPacketSize;
        settings.idleTimeout = std::chrono::seconds(options.idleSeconds);
        settings.stopFd = stopPipe[0];
        settings.tls = tls.get();

        std::cerr << "tsql-server: serving " << options.database << " on " << options.listen
                  << (tls ? " (TLS)" : "") << std::endl;
        std::atomic<std::size_t> active{0};
        std::list<std::jthread> threads;
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
                break;
            if ((fds[1].revents & POLLIN) != 0)
                break;
            std::erase_if(threads, [](const std::jthread& t) { return !t.joinable(); });
            if ((fds[0].revents & POLLIN) == 0)
                continue;
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (active.load() >= options.maxConnections) {
                std::cerr << "tsql-server: refusing a connection beyond the limit of "
                          << options.maxConnections << "\n";
                ::close(client);
                continue;
            }
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ++active;
            threads.emplace_back([client, &settings, &active] {
                tds::server::serveConnection(client, settings);
                --active;
            });
        }
        ::close(listener);
        std::cerr << "tsql-server: stopping; closing " << active.load() << " sessions" << std::endl;
        threads.clear(); // joins every connection's thread
        std::cerr << "tsql-server: stopped" << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tsql-server: " << e.what() << "\n";
        return 1;
    }
}
