// The messages that the benchmarks read, made the same way on every run: a realistic message
// (a GBK page of about 17 KB with a title, and one picture) and a history folder full of them.
#pragma once

#include <cstddef>
#include <string>

#include "message_store/MessageWriter.h"

namespace krv::bench {

// The category that a generated history folder fills.
inline constexpr int kCategory = 4;

// The messages in a generated history folder when the command line names no number.
inline constexpr int kDefaultHistoryMessages = 10000;

// About 20 KB: a GBK page with a title and body text, and one picture of 3 KB.
MessageParts RealisticMessage(int number);

// Writes count realistic messages of kCategory into historyDir (a store path with its trailing
// separator), named as the client names them, with dates spread over a year. Returns the size
// of the largest file written.
std::size_t WriteHistory(const std::string& historyDir, int count);

}  // namespace krv::bench
