// The window's listing at the speed of the reads. For each history folder given, in the real
// window with real controls and real clicks: the time from a click on the category's leaf to its
// sorted, drawn list, beside two floors over the same messages, the plain reads (find, read and
// unscramble every file with plain Win32 calls) and a bare list view (a report list view that
// is not subclassed, filled with the same texts with its drawing suspended, sorted once by the
// control, drawn); and the heap that a listed message takes. Then the preview of the first
// folder's newest message: a click on its row until the status line shows its link, beside
// reading the file and writing its page set. Last, Find Next in the largest folder's list: F3
// with a text that only the last row holds, so that every title is searched, from the loop
// taking the key to the end of the window's handler of it, beside the preview of the row found
// on its own.
// The folders are written natively beforehand (write_bench_history): under Wine every new name
// costs a search of the folder, and 100,000 of them would take hours.
// With --cold, the page cache is dropped before every click and every floor (by the caller, who
// is asked on standard output and answers on standard input: see kDropRequest), and the click is
// set beside the same reads done by 16 threads of this process, the reads that the disk answers
// at once, and the bare list view.
// Usage: window_listing_bench RUNS [--cold] PROGRAM_DIR...   (each holds a "history" folder)
#include "history_window/ViewHistory_Unit.h"

#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "bench/BenchHistory.h"
#include "bench/PlainCalls.h"
#include "bench/StorePairs.h"
#include "message_store/CommonUtils.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "platform/Platform.h"
#include "tests/support/FindNotice.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScratchFolder.h"
#include "ui/Application.h"
#include "ui/ApplicationEvents.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using base::win32::Widen;
using krv::bench::kCategory;

// The highest ratio of the click to the floors, from the page cache and from the disk, and of
// the cost per message at the largest size to that at the smallest.
constexpr double kListingTarget = 1.1;
constexpr double kColdListingTarget = 1.25;
// Reads in flight of the cold floor.
constexpr int kFloorReaders = 16;
// The line on standard output that asks for the page cache to be dropped; any line on standard
// input answers that it has been.
constexpr char kDropRequest[] = "drop the page cache";
constexpr double kGrowthTarget = 1.15;
constexpr double kBytesPerMessageTarget = 1024;
// Find Next over the largest list, in milliseconds.
constexpr double kFindTarget = 50;
// A category that the generated folder leaves empty: a click on it empties the list.
constexpr int kEmptyCategory = 1;
// No click of the benchmark may take longer than this.
constexpr auto kClickLimit = std::chrono::minutes(10);

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double TimeOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return Milliseconds(Clock::now() - start);
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reads and unscrambles one message file with plain system calls; its bytes, 0 when it cannot.
std::size_t PlainRead(const std::wstring& path, const krv::MessageKey& key, std::string& content) {
    base::win32::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                     nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size)) {
        return 0;
    }
    content.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ::ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    krv::ScrambleContent(key, content);
    return read;
}

// Hands over the path of every message file of the category, in the order of the search.
void ForEachPlainPath(const std::string& historyDir,
                      const std::function<void(const std::wstring&)>& onPath) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = Widen(historyDir + std::to_string(kCategory) + "=*.msg");
    base::win32::UniqueFindHandle search(::FindFirstFileW(pattern.c_str(), &found));
    if (!search) {
        return;
    }
    do {
        onPath(Widen(historyDir) + found.cFileName);
    } while (::FindNextFileW(search.Get(), &found));
}

// Finds, reads and unscrambles every message file of the category with plain system calls.
std::size_t PlainReadLoop(const std::string& historyDir) {
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    std::size_t bytes = 0;
    std::string content;
    ForEachPlainPath(historyDir,
                     [&](const std::wstring& path) { bytes += PlainRead(path, key, content); });
    return bytes;
}

// The same with kFloorReaders threads reading at once, each taking the next file found.
std::size_t ParallelPlainReads(const std::string& historyDir) {
    std::vector<std::wstring> paths;
    ForEachPlainPath(historyDir, [&](const std::wstring& path) { paths.push_back(path); });
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> bytes{0};
    {
        std::vector<std::jthread> readers;
        for (int reader = 0; reader < kFloorReaders; ++reader) {
            readers.emplace_back([&] {
                krv::MessageKey key;
                krv::BuildMessageKey(key);
                std::string content;
                for (std::size_t at = next++; at < paths.size(); at = next++) {
                    bytes += PlainRead(paths[at], key, content);
                }
            });
        }
    }
    return bytes;
}

// Gets the page cache emptied, so that the next reads come from the disk: Wine cannot write the
// system's control file, so the script that runs this does it on a line asking for it.
void DropPageCache() {
    std::printf("%s\n", kDropRequest);
    std::fflush(stdout);
    char answer[16];
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
        throw std::runtime_error("the page cache was not dropped");
    }
}

// The bytes of every heap block in use in the process, the C runtime's heap included.
std::size_t HeapBytesInUse() {
    std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr));
    heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    std::size_t total = 0;
    for (HANDLE heap : heaps) {
        if (!::HeapLock(heap)) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                total += entry.cbData;
            }
        }
        ::HeapUnlock(heap);
    }
    return total;
}

// The texts that a listing shows, in the order of the folder search.
struct ListedTexts {
    std::vector<std::string> gbkCaptions;
    std::vector<std::wstring> captions;
    std::vector<std::wstring> titles;
};

ListedTexts ListTexts(const std::string& historyDir) {
    ListedTexts texts;
    krv::ListCategoryMessages(historyDir, std::to_string(kCategory),
                              [&](const krv::HistoryEntry& entry) {
                                  texts.gbkCaptions.push_back(entry.dateCaption);
                                  texts.captions.push_back(Widen(entry.dateCaption));
                                  texts.titles.push_back(Widen(entry.title));
                              });
    return texts;
}

int CALLBACK CompareBareItems(LPARAM first, LPARAM second, LPARAM captions) {
    const auto& gbk = *reinterpret_cast<const std::vector<std::string>*>(captions);
    return krv::CompareDateCaptions(gbk[static_cast<std::size_t>(first)],
                                    gbk[static_cast<std::size_t>(second)]);
}

// A report list view of its own, as the program's list is laid out, but with nothing of the
// framework: not subclassed, no notification handled.
class BareListView {
  public:
    explicit BareListView(const RECT& screen)
        : window_(::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                    WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                    screen.left, screen.top, screen.right - screen.left,
                                    screen.bottom - screen.top, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr)) {
        if (!window_) {
            throw std::runtime_error("the bare list view could not be made");
        }
        ListView_SetExtendedListViewStyle(Handle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        for (int column = 0; column < 2; ++column) {
            LVCOLUMNW header{};
            header.mask = LVCF_WIDTH | LVCF_SUBITEM;
            header.cx = 100;
            header.iSubItem = column;
            ListView_InsertColumn(Handle(), column, &header);
        }
    }

    HWND Handle() const { return window_.Get(); }

    // Filled with drawing suspended, sorted once by the control, drawn.
    void Fill(ListedTexts& texts) {
        ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
        for (std::size_t index = 0; index < texts.captions.size(); ++index) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = static_cast<int>(index);
            item.pszText = texts.captions[index].data();
            item.lParam = static_cast<LPARAM>(index);
            const int at = ListView_InsertItem(Handle(), &item);
            ListView_SetItemText(Handle(), at, 1, texts.titles[index].data());
        }
        ListView_SortItems(Handle(), CompareBareItems,
                           reinterpret_cast<LPARAM>(&texts.gbkCaptions));
        ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
        ::UpdateWindow(Handle());
    }

    void Empty() { ListView_DeleteAllItems(Handle()); }

  private:
    base::win32::UniqueHandle<HWND, &::DestroyWindow> window_;
};

// The program's window, worked with real clicks.
class Window {
  public:
    Window() {
        application_.SetTitle(kApplicationTitle);
        form_ = &application_.CreateForm<Tfrm_ViewHistory>();
        form_->Show();
        krv::test::BringToFront(form_->Handle());
        application_.ProcessMessages();
    }
    ~Window() { form_->Destroy(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Tfrm_ViewHistory& Form() { return *form_; }

    // A click on the category's leaf, until its list is sorted and drawn.
    double ClickCategory(int category) {
        ui::TreeView& tree = form_->tv_History;
        const ui::TreeNode leaf = Leaf(category);
        return AwaitClick(tree.onClick, tree.Handle(), krv::test::Centre(tree.NodeRect(leaf)),
                          [this] { ::UpdateWindow(form_->lv_History.Handle()); });
    }

    struct KeyTimes {
        // From the loop taking the key from the queue, and from sending it, to the end of the
        // form's handler of it.
        double taken;
        double sent;
    };

    // F3 from the first row: the form's handler of the key finds the text looked for last and
    // previews the row found.
    KeyTimes PressF3() {
        ui::ListView& list = form_->lv_History;
        list.SelectAlone(0);
        list.SetFocus();
        application_.ProcessMessages();
        std::optional<Clock::time_point> taken;
        // The message hooks see the key first, as the loop takes it.
        ui::ApplicationEvents hook;
        hook.onMessage = [&](MSG& message, bool&) {
            if (message.message == WM_KEYDOWN && message.wParam == VK_F3 && !taken) {
                taken = Clock::now();
            }
        };
        const std::function<void(WPARAM, bool&)> original = form_->onKeyDown;
        std::optional<Clock::time_point> end;
        form_->onKeyDown = [&](WPARAM key, bool& handled) {
            original(key, handled);
            if (key == VK_F3) {
                end = Clock::now();
            }
        };
        const auto sent = Clock::now();
        krv::test::PressKey(VK_F3);
        const bool arrived = krv::test::ProcessUntil(
            application_, [&] { return end.has_value(); }, kClickLimit);
        form_->onKeyDown = original;
        if (!arrived || !taken) {
            throw std::runtime_error("F3 did not reach the window");
        }
        return {Milliseconds(*end - *taken), Milliseconds(*end - sent)};
    }

    // A click on a row, until the status line shows the message's link.
    double ClickRow(int row) {
        form_->pnl_Status.SetText(L"");
        ui::ListView& list = form_->lv_History;
        const double time =
            AwaitClick(list.onClick, list.Handle(), krv::test::Centre(list.ItemRect(row)), [] {});
        if (form_->pnl_Status.Text().empty()) {
            throw std::runtime_error("the preview showed no link");
        }
        return time;
    }

  private:
    ui::TreeNode Leaf(int category) const {
        for (int index = 0; index < form_->tv_History.NodeCount(); ++index) {
            const ui::TreeNode node = form_->tv_History.NodeAt(index);
            if (form_->tv_History.Data(node) == category) {
                return node;
            }
        }
        throw std::runtime_error("no leaf for category " + std::to_string(category));
    }

    // Times from a real click to the end of the handler it raised and then of finish, not
    // counting the wait of the loop that watches for it.
    double AwaitClick(std::function<void()>& handler, HWND window, POINT point,
                      const std::function<void()>& finish) {
        // A second click at the same place within the double-click time would be a double click:
        // the click waits that time out unless it has passed, which is not to be timed.
        ::Sleep(::GetDoubleClickTime() + 50);
        application_.ProcessMessages();
        const std::function<void()> original = handler;
        std::optional<Clock::time_point> end;
        handler = [&] {
            original();
            finish();
            end = Clock::now();
        };
        const auto start = Clock::now();
        krv::test::ClickAt(window, point);
        const bool arrived = krv::test::ProcessUntil(
            application_, [&] { return end.has_value(); }, kClickLimit);
        handler = original;
        if (!arrived) {
            throw std::runtime_error("the click did not reach the window");
        }
        return Milliseconds(*end - start);
    }

    ui::OleInitialization ole_;
    ui::Application application_;
    Tfrm_ViewHistory* form_ = nullptr;
};

struct ListingFigures {
    int messages;
    double click;
    double plain;
    double bare;
    double bytesPerMessage;

    double Ratio() const { return click / (plain + bare); }
    double PerMessage() const { return click / messages; }
};

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

ListingFigures MeasureListing(Window& window, const std::string& programDir, int runs) {
    AppDir = programDir;
    const std::string historyDir = krv::HistoryDir(AppDir);
    // Warm the file cache once, so that every measurement reads from memory alike.
    PlainReadLoop(historyDir);
    ListedTexts texts = ListTexts(historyDir);
    const int messages = static_cast<int>(texts.captions.size());
    if (messages == 0) {
        throw std::runtime_error("no message of category " + std::to_string(kCategory) + " in " +
                                 historyDir);
    }
    RECT list{};
    ::GetWindowRect(window.Form().lv_History.Handle(), &list);
    BareListView bare(list);

    ListingFigures figures{messages, 0, 0, 0, 0};
    window.ClickCategory(kEmptyCategory);
    const std::size_t heapBefore = HeapBytesInUse();
    window.ClickCategory(kCategory);
    const std::size_t heapAfter = HeapBytesInUse();
    if (window.Form().lv_History.ItemCount() != messages) {
        throw std::runtime_error("the list holds " +
                                 std::to_string(window.Form().lv_History.ItemCount()) +
                                 " items, not " + std::to_string(messages));
    }
    figures.bytesPerMessage =
        (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / messages;

    // Interleaved, so that a slow spell of the machine weighs on every figure alike.
    std::vector<double> clicks;
    std::vector<double> plains;
    std::vector<double> bares;
    for (int run = 0; run < runs; ++run) {
        clicks.push_back(window.ClickCategory(kCategory));
        plains.push_back(TimeOf([&] { PlainReadLoop(historyDir); }));
        bares.push_back(TimeOf([&] { bare.Fill(texts); }));
        bare.Empty();
    }
    figures.click = Median(clicks);
    figures.plain = Median(plains);
    figures.bare = Median(bares);
    std::printf(
        "%7d messages: click to sorted list %8.0f ms, plain reads %8.0f ms, bare list view "
        "%6.0f ms: %.2f x (reads + list view), %s (at most %.2f)\n",
        messages, figures.click, figures.plain, figures.bare, figures.Ratio(),
        Verdict(figures.Ratio() <= kListingTarget), kListingTarget);
    std::printf("%7d messages: heap per listed message %.0f bytes, %s (at most %.0f)\n", messages,
                figures.bytesPerMessage, Verdict(figures.bytesPerMessage <= kBytesPerMessageTarget),
                kBytesPerMessageTarget);
    std::fflush(stdout);
    return figures;
}

// The click with every file read from the disk, beside the same reads kFloorReaders at a time
// and the bare list view.
void MeasureColdListing(Window& window, const std::string& programDir, int runs) {
    AppDir = programDir;
    const std::string historyDir = krv::HistoryDir(AppDir);
    ListedTexts texts = ListTexts(historyDir);
    RECT list{};
    ::GetWindowRect(window.Form().lv_History.Handle(), &list);
    BareListView bare(list);

    std::vector<double> clicks;
    std::vector<double> floors;
    std::vector<double> bares;
    for (int run = 0; run < runs; ++run) {
        window.ClickCategory(kEmptyCategory);
        DropPageCache();
        clicks.push_back(window.ClickCategory(kCategory));
        DropPageCache();
        floors.push_back(TimeOf([&] { ParallelPlainReads(historyDir); }));
        bares.push_back(TimeOf([&] { bare.Fill(texts); }));
        bare.Empty();
    }
    const double ratio = Median(clicks) / (Median(floors) + Median(bares));
    std::printf(
        "%7zu messages, cold cache: click to sorted list %8.0f ms, plain reads %d at once %8.0f "
        "ms, bare list view %6.0f ms: %.2f x (reads + list view), %s (at most %.2f)\n",
        texts.captions.size(), Median(clicks), kFloorReaders, Median(floors), Median(bares), ratio,
        Verdict(ratio <= kColdListingTarget), kColdListingTarget);
    std::fflush(stdout);
}

// The preview of the newest message of the listed category, beside its floor.
void MeasurePreview(Window& window, const std::filesystem::path& scratch, int runs) {
    window.ClickCategory(kCategory);
    const HistoryItem* newest = window.Form().lv_History.ItemData<HistoryItem>(0);
    const krv::bench::NativeString path =
        Widen(krv::MessagePath(krv::HistoryDir(AppDir), newest->fileName));
    std::filesystem::create_directories(scratch / "floor");
    const krv::bench::NativeString floorFolder = krv::bench::NativeFolder(scratch / "floor");
    const std::span<const char> background = platform::Resource("bg", "FILE");
    krv::MessageKey key;
    krv::BuildMessageKey(key);
    std::vector<char> buffer;

    std::vector<double> clicks;
    std::vector<double> floors;
    for (int run = 0; run < runs; ++run) {
        clicks.push_back(window.ClickRow(0));
        floors.push_back(TimeOf(
            [&] { krv::bench::WritePageSetFloor(path, floorFolder, background, buffer, key); }));
    }
    std::printf(
        "preview: click on a row to the status line %.1f ms, read file and write page set "
        "%.1f ms: %.2f x\n",
        Median(clicks), Median(floors), Median(clicks) / Median(floors));
}

// Find Next over the largest folder's list: the text is the last row's title, which no other title
// holds, handed over as the Find dialog hands it; each F3 then starts at the first row.
void MeasureFind(Window& window, int runs) {
    window.ClickCategory(kCategory);
    Tfrm_ViewHistory& form = window.Form();
    const int rows = form.lv_History.ItemCount();
    const int last = rows - 1;
    krv::test::FindNotice(form.Handle(), Widen(form.lv_History.ItemData<HistoryItem>(last)->title),
                          FR_FINDNEXT | FR_DOWN)
        .Send();

    std::vector<double> finds;
    std::vector<double> sent;
    std::vector<double> previews;
    for (int run = 0; run < runs; ++run) {
        const Window::KeyTimes times = window.PressF3();
        finds.push_back(times.taken);
        sent.push_back(times.sent);
        if (form.lv_History.FocusedItem() != last || form.lv_History.SelectedItems().size() != 1) {
            throw std::runtime_error("F3 did not find the last row");
        }
        previews.push_back(TimeOf([&] { form.lv_HistoryClick(); }));
    }
    std::printf(
        "%7d messages: Find Next (F3) from the key to the end of its handler %.1f ms, %s (under "
        "%.0f); the preview of the row found alone %.1f ms; from sending the key %.1f ms\n",
        rows, Median(finds), Verdict(Median(finds) < kFindTarget), kFindTarget, Median(previews),
        Median(sent));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool cold = argc > 2 && std::string_view(argv[2]) == "--cold";
    const int firstFolder = cold ? 3 : 2;
    if (argc <= firstFolder || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: window_listing_bench RUNS [--cold] PROGRAM_DIR...\n");
        return 2;
    }
    try {
        const int runs = std::atoi(argv[1]);
        // The preview's page sets land here and go at the end.
        krv::test::ScratchFolder scratch;
        scratch.PointTempAt(scratch.Path());
        Window window;
        if (cold) {
            for (int arg = firstFolder; arg < argc; ++arg) {
                MeasureColdListing(window, krv::AppendBackslash(argv[arg]), runs);
            }
            std::printf("median of %d runs each\n", runs);
            return 0;
        }
        std::vector<ListingFigures> figures;
        for (int arg = 2; arg < argc; ++arg) {
            figures.push_back(MeasureListing(window, krv::AppendBackslash(argv[arg]), runs));
        }
        if (figures.size() > 1) {
            const ListingFigures& first = figures.front();
            const ListingFigures& last = figures.back();
            const double growth = last.PerMessage() / first.PerMessage();
            const double floorGrowth = ((last.plain + last.bare) / last.messages) /
                                       ((first.plain + first.bare) / first.messages);
            std::printf(
                "growth: cost per message at %d is %.2f x that at %d, %s (at most %.2f); the "
                "floors' cost per message grew %.2f x\n",
                last.messages, growth, first.messages, Verdict(growth <= kGrowthTarget),
                kGrowthTarget, floorGrowth);
        }
        AppDir = krv::AppendBackslash(argv[2]);
        MeasurePreview(window, scratch.Path(), std::max(runs, 5));
        AppDir = krv::AppendBackslash(argv[argc - 1]);
        MeasureFind(window, std::max(runs, 5));
        std::printf("median of %d runs each\n", runs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "window_listing_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
