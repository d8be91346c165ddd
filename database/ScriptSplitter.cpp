/*
 * Cuts a T-SQL script into batches at lines that hold only GO, in either case and with blanks
 * around it, and tells whether a batch holds more than blanks and comments. splitBatches walks the
 * script line by line and keeps each line's newline. It also records the line each batch starts
 * on, so errors can be reported against the script's own lines.
 */
#include "ScriptSplitter.h"

#include <cctype>

namespace ticketdb {

namespace {

bool isGoLine(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    const std::string_view word = line.substr(begin, end - begin);
    // The line must be exactly two letters after trimming: "  go \r\n" matches, while "GO 5" and
    // "GOTO" do not.
    return word.size() == 2 && (word[0] == 'G' || word[0] == 'g') && (word[1] == 'O' || word[1] == 'o');
}

} // namespace

std::vector<ScriptBatch> splitBatches(std::string_view script) {
    std::vector<ScriptBatch> batches;
    ScriptBatch current;
    int lineNumber = 1;
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t next = script.find('\n', pos);
        const std::size_t lineEnd = next == std::string_view::npos ? script.size() : next + 1;
        const std::string_view line = script.substr(pos, lineEnd - pos);
        if (isGoLine(line)) {
            batches.push_back(std::move(current));
            current = ScriptBatch{};
            current.firstLine = lineNumber + 1;
        } else {
            current.text.append(line);
        }
        pos = lineEnd;
        ++lineNumber;
    }
    // The text after the last GO always becomes a batch, even when empty, so a script with N GO
    // lines gives N + 1 batches.
    batches.push_back(std::move(current));
    return batches;
}

bool hasStatements(std::string_view batch) {
    std::size_t i = 0;
    while (i < batch.size()) {
        const char c = batch[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (batch.substr(i, 2) == "--") {
            const std::size_t end = batch.find('\n', i);
            i = end == std::string_view::npos ? batch.size() : end + 1;
        } else if (batch.substr(i, 2) == "/*") {
            const std::size_t end = batch.find("*/", i + 2);
            i = end == std::string_view::npos ? batch.size() : end + 2;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace ticketdb
