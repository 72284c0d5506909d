// Feeds arbitrary message content to the reader in both modes. The input is the unscrambled
// content; it is scrambled with the message key before it is written, so that the fuzzer's
// mutations and its dictionary act on length fields and page text rather than on noise.
// The reader may refuse a file with the store's error; anything else (a crash, a read outside
// the file, another exception, a leak) is a finding, and so is a disagreement between the two
// modes: the link is read alike, and what title mode refuses view mode refuses too, since view
// mode reads the same records and then the pictures. Inputs that ever failed are kept in
// regressions/load_message, each with its row in regressions/load_message.outcomes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "message_store/MessageRecords.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"

namespace {

std::string g_folder;
std::string g_messagePath;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

struct Outcome {
    std::optional<std::string> error;  // the store's error text when the reader refused
    std::string link;
};

Outcome Read(bool titleMode) {
    Outcome outcome;
    std::vector<std::string> pictures;
    std::string title;
    try {
        krv::LoadMessage(g_messagePath, &pictures, outcome.link, nullptr, titleMode, title);
    } catch (const platform::Error& error) {
        outcome.error = error.what();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (std::filesystem::temp_directory_path() / "krv-fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    g_folder = folder;
    std::atexit(RemoveFolder);
    // View mode writes its page set into the temporary directory: here, the scratch folder.
    setenv("TMPDIR", g_folder.c_str(), 1);
    g_messagePath = g_folder + "\\input.msg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    krv::ScrambleContent(key, file);
    platform::WriteWholeFile(g_messagePath, std::span<const char>(file.data(), file.size()));

    const Outcome title = Read(true);
    const Outcome view = Read(false);
    for (const Outcome* outcome : {&title, &view}) {
        if (outcome->error && *outcome->error != "Stream read error") {
            std::abort();
        }
    }
    if (title.error && !view.error) {
        std::abort();
    }
    if (!title.error && !view.error && title.link != view.link) {
        std::abort();
    }
    return 0;
}
