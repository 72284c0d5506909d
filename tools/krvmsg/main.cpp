// krvmsg: packs, shows, extracts, lists, exports and searches message files from the command
// line.
#include <exception>
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <optional>

#include "base/win32/WideText.h"
#endif

#include "Version.h"
#include "platform/Platform.h"
#include "tools/krvmsg/Commands.h"
#include "tools/krvmsg/Output.h"

namespace {

constexpr std::string_view kUsage =
    "usage: krvmsg pack -o FILE --link LINK --page PAGE [PICTURE...]\n"
    "       krvmsg show FILE\n"
    "       krvmsg extract FILE DIR\n"
    "       krvmsg list HISTORY_DIR CATEGORY\n"
    "       krvmsg export HISTORY_DIR OUT_DIR\n"
    "       krvmsg search HISTORY_DIR TEXT [CATEGORY]\n"
    "       krvmsg --help\n"
    "       krvmsg --version\n"
    "\n"
    "pack     writes a message file of LINK, the page file PAGE and the PICTURE files\n"
    "show     prints a message file's link, title and sizes\n"
    "extract  writes a message file's page set into DIR, as the preview does\n"
    "list     lists a category's messages newest first: date, title, file name\n"
    "export   writes a browsable archive of the whole history folder into OUT_DIR, or\n"
    "         brings an earlier one up to date: OUT_DIR/index.html shows the categories,\n"
    "         each category page its messages, each message page the message in a frame\n"
    "         that runs no script and loads nothing from the network\n"
    "search   prints the messages of the whole history folder, or of one category, whose\n"
    "         text (title, link and the page as a reader sees it) holds TEXT, newest first:\n"
    "         category, date, title, file name and an excerpt around the first match.\n"
    "         ASCII letters match in either case, other characters exactly and whole;\n"
    "         the match is coloured on a terminal. Exit status as grep's: 0 when a message\n"
    "         matched, 1 when none did, 2 for wrong arguments or a file that could not be read\n";

struct Command {
    std::string_view name;
    int (*run)(const krvmsg::Arguments&);
};

constexpr Command kCommands[] = {{"pack", krvmsg::RunPack},       {"show", krvmsg::RunShow},
                                 {"extract", krvmsg::RunExtract}, {"list", krvmsg::RunList},
                                 {"export", krvmsg::RunExport},   {"search", krvmsg::RunSearch}};

int Dispatch(const krvmsg::Arguments& args) {
    if (args.empty()) {
        throw krvmsg::UsageError("no command given");
    }
    for (const Command& command : kCommands) {
        if (args[0] == command.name) {
            return command.run(krvmsg::Arguments(args.begin() + 1, args.end()));
        }
    }
    throw krvmsg::UsageError("unknown command " + args[0]);
}

#ifdef _WIN32
struct LocalFreer {
    void operator()(LPWSTR* block) const { ::LocalFree(block); }
};

// The arguments as the system holds them (UTF-16), each in the store's GBK: a path then names the
// same file for the store's calls and for std::filesystem on every system locale, where main()'s
// own arguments follow the system's ANSI code page and lose what it cannot hold.
krvmsg::Arguments SystemArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) {
        throw platform::Error("Cannot read the command line", ::GetLastError());
    }
    krvmsg::Arguments args;
    for (int i = 1; i < count; ++i) {
        std::optional<std::string> gbk = base::win32::NarrowExactly(wide.get()[i]);
        if (!gbk) {
            // No command can take it (a path so named is no store path, a text so written is
            // searched for in vain): the command line is wrong, and says so in the terminal's
            // UTF-8.
            throw krvmsg::UsageError("the argument \"" + base::win32::NarrowUtf8(wide.get()[i]) +
                                     "\" holds a character that GBK cannot hold");
        }
        args.push_back(std::move(*gbk));
    }
    return args;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    // The export's and the search's threads hand the messages they read to each other.
    platform::ShareOneHeap();
    try {
#ifdef _WIN32
        const krvmsg::Arguments args = SystemArguments();
#else
        const krvmsg::Arguments args(argv + 1, argv + argc);
#endif
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (args.size() == 1 && args[0] == "--version") {
            std::cout << "krvmsg " KRV_VERSION_TEXT "\n";
            return 0;
        }
        return Dispatch(args);
    } catch (const krvmsg::UsageError& error) {
        std::cerr << "krvmsg: " << error.what() << " (krvmsg --help shows the usage)\n";
        return 2;
    } catch (const platform::Error& error) {
        krvmsg::PrintError(error.what());
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "krvmsg: " << error.what() << '\n';
        return 1;
    }
}
