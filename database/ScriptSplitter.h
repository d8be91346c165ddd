// Splits a T-SQL script into batches at lines that hold only GO, as sqlcmd does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ticketdb {

struct ScriptBatch {
    std::string text;
    int firstLine = 1; // line of the script on which the batch starts, 1-based
};

// Every batch, also those that hold only blanks and comments.
std::vector<ScriptBatch> splitBatches(std::string_view script);

// True when the batch holds anything but blanks and comments.
bool hasStatements(std::string_view batch);

} // namespace ticketdb
