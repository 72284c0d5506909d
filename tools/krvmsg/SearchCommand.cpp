// krvmsg search HISTORY_DIR TEXT [CATEGORY]
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/Gbk.h"
#include "message_store/Categories.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageText.h"
#include "message_store/ReadAhead.h"
#include "platform/Platform.h"
#include "tools/krvmsg/Commands.h"
#include "tools/krvmsg/Excerpt.h"
#include "tools/krvmsg/Output.h"

namespace krvmsg {
namespace {

// grep's exit statuses.
constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kTrouble = 2;

struct Message {
    std::string fileName;
    std::string dateCaption;
    int category;
};

struct Finding {
    bool matched = false;
    std::string title;
    std::string excerpt;
    std::string readError;
};

// Colour goes to a terminal only, as grep --color=auto sends it. On Windows that is a console
// that takes the escape sequences; one that does not (before Windows 10) gets none.
bool ColourOnStandardOutput() {
#ifdef _WIN32
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(out, &mode) &&
           ::SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

// The messages of the category, or of every category when it is 0, in the order the lines are
// printed: newest first by date caption, then by category number, and otherwise in the order of
// the folder search, as the window lists each category. One search serves all categories.
std::vector<Message> FindMessages(const std::string& historyDir, int category) {
    std::vector<Message> messages;
    platform::FindFiles(historyDir + "*.msg", [&](const platform::FoundEntry& found) {
        const int number = krv::MessageCategory(found.name);
        // A folder has no text to find.
        if (number != 0 && (category == 0 || number == category) && !found.isFolder) {
            messages.push_back({found.name, krv::MessageDateCaption(found.name), number});
        }
    });
    std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
        const int order = krv::CompareDateCaptions(a.dateCaption, b.dateCaption);
        return order != 0 ? order < 0 : a.category < b.category;
    });
    return messages;
}

Finding Search(const std::string& path, const std::string& text, bool highlight) {
    Finding finding;
    try {
        // The excerpt reaches kExcerptContext characters past the match, of two bytes at most.
        const std::optional<std::string> messageText =
            krv::ReadMessageTextHolding(path, text, 2 * kExcerptContext, finding.title);
        const std::size_t at =
            messageText ? base::FindText(*messageText, text, true) : std::string::npos;
        if (at != std::string::npos) {
            finding.matched = true;
            finding.excerpt = Excerpt(*messageText, at, text.size(), highlight);
        }
    } catch (const platform::Error& error) {
        finding.readError = error.what();
    }
    return finding;
}

}  // namespace

int RunSearch(const Arguments& args) {
    if ((args.size() != 2 && args.size() != 3) || args[0].empty()) {
        throw UsageError("search needs a history folder, a text and maybe a category number");
    }
    if (args[1].empty()) {
        throw UsageError("the text to search for is empty");
    }
    const std::optional<std::string> text = ExactGbkFromArgument(args[1]);
    if (!text) {
        throw UsageError("the text to search for holds a character that GBK cannot hold: " +
                         args[1]);
    }
    int category = 0;
    if (args.size() == 3) {
        if (!IsCategoryNumber(args[2]) || krv::MessageCategory(args[2] + "=") == 0) {
            throw UsageError("not a category number from 1 to 7: " + args[2]);
        }
        category = std::stoi(args[2]);
    }
    // The folder keeps the system's spelling; only a separator is added for the names after it.
    const std::string historyDir = JoinPath(args[0], "");
    try {
        // The folder search lists nothing for a folder it cannot open, which would read as no
        // match.
        platform::RequireReadableFolder(historyDir);
    } catch (const platform::Error& error) {
        PrintError(error.what());
        return kTrouble;
    }

    const std::vector<Message> messages = FindMessages(historyDir, category);
    const bool highlight = ColourOnStandardOutput();
    bool anyMatched = false;
    std::vector<std::string> errors;
    // Finding the text is work for the cores rather than a wait for the disk.
    krv::ReadEachInOrder<std::size_t, Finding>(
        [&](const auto& found) {
            for (std::size_t at = 0; at < messages.size(); ++at) {
                found(at);
            }
        },
        [&](std::size_t at) {
            return Search(krv::MessagePath(historyDir, messages[at].fileName), *text, highlight);
        },
        // The findings come in the order of the messages.
        [&, at = std::size_t{0}](const Finding& finding) mutable {
            const Message& message = messages[at++];
            if (finding.matched) {
                anyMatched = true;
                PrintLine(std::to_string(message.category) + "\t" + message.dateCaption + "\t" +
                          finding.title + "\t" + message.fileName + "\t" + finding.excerpt);
            }
            if (!finding.readError.empty()) {
                errors.push_back(message.fileName + ": " + finding.readError);
            }
        },
        krv::MachineWorkDepth());
    // As list reports them: each message that could not be read, after the lines.
    for (const std::string& error : errors) {
        PrintError(error);
    }
    return !errors.empty() ? kTrouble : anyMatched ? kFound : kNotFound;
}

}  // namespace krvmsg
