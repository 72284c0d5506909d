// krvmsg export HISTORY_DIR OUT_DIR
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/Platform.h"
#include "tools/krvmsg/Commands.h"
#include "tools/krvmsg/Output.h"
#include "tools/krvmsg/archive/ExportHistory.h"

namespace krvmsg {
namespace {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// "exported 1234 of 10000 messages" on one line that each step overwrites, at most once for
// each hundredth of the total.
class TerminalProgress {
  public:
    void operator()(std::size_t done, std::size_t total) {
        const std::size_t hundredths = done * 100 / total;
        if (hundredths == shown_ && done != total) {
            return;
        }
        shown_ = hundredths;
        std::fprintf(stderr, "\rexported %zu of %zu messages", done, total);
        if (done == total) {
            std::fputc('\n', stderr);
        }
        std::fflush(stderr);
    }

  private:
    std::size_t shown_ = ~std::size_t{0};
};

}  // namespace

int RunExport(const Arguments& args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) {
        throw UsageError("export needs a history folder and an output folder");
    }
    // The folder keeps the system's spelling; only a separator is added for the names after it.
    const std::string historyDir = JoinPath(args[0], "");
    // A history folder that cannot be listed would export as an empty archive.
    platform::RequireReadableFolder(historyDir);
    archive::ArchiveFolder folder{args[1]};
    const archive::ExportResult result = archive::ExportHistory(
        historyDir, folder,
        StandardErrorIsTerminal() ? archive::ExportProgress(TerminalProgress()) : nullptr);
    // As list reports them: each message that could not be read, after the work.
    for (const archive::RefusedMessage& refused : result.refused) {
        PrintError(refused.fileName + ": " + refused.error);
    }
    return result.refused.empty() ? 0 : 1;
}

}  // namespace krvmsg
