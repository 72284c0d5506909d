// krvmsg: packs, shows, extracts, lists and exports message files from the command line.
#include <exception>
#include <iostream>
#include <string_view>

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
    "         that runs no script and loads nothing from the network\n";

struct Command {
    std::string_view name;
    int (*run)(const krvmsg::Arguments&);
};

constexpr Command kCommands[] = {{"pack", krvmsg::RunPack},
                                 {"show", krvmsg::RunShow},
                                 {"extract", krvmsg::RunExtract},
                                 {"list", krvmsg::RunList},
                                 {"export", krvmsg::RunExport}};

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

}  // namespace

int main(int argc, char** argv) {
    try {
        const krvmsg::Arguments args(argv + 1, argv + argc);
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
