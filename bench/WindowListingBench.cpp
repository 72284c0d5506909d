// Time from a click on a category leaf to its sorted list, in the real window with real
// controls, for a category of many messages; measured beside two floors over the same folder:
// the store's listing alone, and a plain loop that finds, reads and unscrambles every file.
// Usage: window_listing_bench [MESSAGES] [RUNS]
#include "history_window/ViewHistory_Unit.h"

#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "bench/BenchHistory.h"
#include "bench/PlainCalls.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "platform/Platform.h"
#include "tests/message_store/ScratchTempDir.h"
#include "ui/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using krv::bench::kCategory;

// Finds, reads and unscrambles every message file of the category with plain system calls.
std::size_t PlainReadLoop(const std::string& historyDir) {
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    std::size_t bytes = 0;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern =
        base::win32::Widen(historyDir + std::to_string(kCategory) + "=*.msg");
    base::win32::UniqueFindHandle search(::FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        return 0;
    }
    std::string content;
    do {
        const std::wstring path = base::win32::Widen(historyDir) + found.cFileName;
        base::win32::UniqueFileHandle file(::CreateFileW(
            path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER size{};
        if (!file || !::GetFileSizeEx(file.Get(), &size)) {
            continue;
        }
        content.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        ::ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
        krv::ScrambleContent(key, content);
        bytes += read;
    } while (::FindNextFileW(search.Get(), &found));
    return bytes;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The median of runs timings of work, in milliseconds.
double Median(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int messages = argc > 1 ? std::atoi(argv[1]) : krv::bench::kDefaultHistoryMessages;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const krv::test::ScratchTempDir folder;
    std::filesystem::create_directory(folder.Path() / "history");

    ui::OleInitialization ole;
    ui::Application application;
    application.SetTitle(base::win32::Widen(kApplicationTitle));
    auto& form = application.CreateForm<Tfrm_ViewHistory>();
    form.Show();
    application.ProcessMessages();
    AppDir = krv::bench::StoreFolder(folder.Path());
    const std::string historyDir = krv::HistoryDir(AppDir);

    const auto writeStart = Clock::now();
    krv::bench::WriteHistory(historyDir, messages);
    std::printf("%d messages written in %.0f ms\n", messages,
                Milliseconds(Clock::now() - writeStart));

    ui::TreeNode leaf = nullptr;
    for (int index = 0; index < form.tv_History.NodeCount(); ++index) {
        if (form.tv_History.Data(form.tv_History.NodeAt(index)) == kCategory) {
            leaf = form.tv_History.NodeAt(index);
        }
    }
    form.tv_History.Select(leaf);

    // Warm the file cache once, so that every measurement reads from memory alike.
    PlainReadLoop(historyDir);

    const double click = Median(runs, [&] { form.tv_HistoryClick(); });
    const double clickAndPaint = Median(runs, [&] {
        form.tv_HistoryClick();
        ::UpdateWindow(form.lv_History.Handle());
        application.ProcessMessages();
    });
    const double store = Median(runs, [&] {
        krv::ListCategoryMessages(historyDir, std::to_string(kCategory),
                                  [](const krv::HistoryEntry&) {});
    });
    const double plain = Median(runs, [&] { PlainReadLoop(historyDir); });

    std::printf("listed items: %d\n", form.lv_History.ItemCount());
    std::printf("click to sorted list:            %8.0f ms  (%.2f x plain reads)\n", click,
                click / plain);
    std::printf("click to sorted list, painted:   %8.0f ms  (%.2f x plain reads)\n", clickAndPaint,
                clickAndPaint / plain);
    std::printf("store listing alone:             %8.0f ms  (%.2f x plain reads)\n", store,
                store / plain);
    std::printf("plain find, read and unscramble: %8.0f ms\n", plain);
    std::printf("median of %d runs each\n", runs);

    form.Destroy();
    return 0;
}
