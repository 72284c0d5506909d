// What the window's in-process tests share: the program's form made as the program makes it,
// the boxes it shows, and a recorder of the messages that reach one of its windows.
#pragma once

#include "history_window/ViewHistory_Unit.h"

#include "base/win32/WideText.h"
#include "tests/support/Input.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScratchFolder.h"
#include "ui/Application.h"

#include <commctrl.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace krv::test {

using base::win32::Narrow;
using base::win32::Widen;

// Posted after the messages under test: once it has arrived, everything before it was handled.
inline constexpr UINT kSentinel = WM_APP + 9;

struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HCURSOR cursor;  // the cursor shown when the message arrived
};

// Notes every message that reaches a window, ahead of the window's own procedure.
class MessageRecorder {
  public:
    explicit MessageRecorder(HWND window) : window_(window) {
        if (!::SetWindowSubclass(window_, &Record, kSubclassId,
                                 reinterpret_cast<DWORD_PTR>(this))) {
            throw std::runtime_error("SetWindowSubclass failed");
        }
    }
    ~MessageRecorder() {
        if (window_ != nullptr) {
            ::RemoveWindowSubclass(window_, &Record, kSubclassId);
        }
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    int Count(UINT message, WPARAM wParam) const {
        return static_cast<int>(std::count_if(
            received_.begin(), received_.end(),
            [&](const Received& r) { return r.message == message && r.wParam == wParam; }));
    }
    bool Saw(UINT message) const {
        return std::any_of(received_.begin(), received_.end(),
                           [&](const Received& r) { return r.message == message; });
    }
    bool SawKey(WPARAM key) const {
        return std::any_of(received_.begin(), received_.end(), [&](const Received& r) {
            return r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST && r.wParam == key;
        });
    }
    // A mouse move to a point of the window's client area.
    bool SawMoveTo(POINT client) const {
        return std::any_of(received_.begin(), received_.end(), [&](const Received& r) {
            return r.message == WM_MOUSEMOVE && GET_X_LPARAM(r.lParam) == client.x &&
                   GET_Y_LPARAM(r.lParam) == client.y;
        });
    }
    void Clear() { received_.clear(); }
    const std::vector<Received>& All() const { return received_; }

  private:
    static constexpr UINT_PTR kSubclassId = 0x4B52;

    static LRESULT CALLBACK Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR data) noexcept {
        auto* self = reinterpret_cast<MessageRecorder*>(data);
        self->received_.push_back({message, wParam, lParam, ::GetCursor()});
        if (message == WM_NCDESTROY) {
            ::RemoveWindowSubclass(window, &Record, kSubclassId);
            self->window_ = nullptr;
        }
        return ::DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    std::vector<Received> received_;
};

// The main form quits the loop when it is destroyed; the quit must not linger for the next
// test of this process, since the loop would then never reach the input messages.
inline bool TakeQuitMessage() {
    MSG message{};
    return ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// The program's window made as the program makes it: the application with its title creates
// the form, which is then shown and brought to the front.
class ViewHistoryTest : public ::testing::Test {
  protected:
    ViewHistoryTest() {
        application_.SetTitle(kApplicationTitle);
        form_ = &application_.CreateForm<Tfrm_ViewHistory>();
    }

    void TearDown() override {
        // Whatever escaped a handler was shown in a box.
        for (const Box& box : boxes_) {
            ADD_FAILURE() << "unexpected box: " << Narrow(box.text);
        }
    }

    void ShowForm() {
        form_->Show();
        krv::test::BringToFront(form_->Handle());
        application_.ProcessMessages();
    }

    // Every window of the form that the message hook guards, by name.
    std::vector<std::pair<std::string, HWND>> Targets() {
        return {{"form", form_->Handle()},
                {"pnl_Status", form_->pnl_Status.Handle()},
                {"tv_History", form_->tv_History.Handle()},
                {"pnl_Client", form_->pnl_Client.Handle()},
                {"lv_History", form_->lv_History.Handle()},
                {"ToolBar1", form_->ToolBar1.Handle()},
                {"pnl_Bottom", form_->pnl_Bottom.Handle()},
                {"wb_Info", form_->wb_Info.Handle()}};
    }

    // Nodes' data in depth-first order.
    std::vector<std::optional<std::int32_t>> TreeData() const {
        std::vector<std::optional<std::int32_t>> data;
        for (int index = 0; index < form_->tv_History.NodeCount(); ++index) {
            data.push_back(form_->tv_History.Data(form_->tv_History.NodeAt(index)));
        }
        return data;
    }

    // The boxes shown so far, which the test has then seen.
    std::vector<Box> TakeBoxes() { return std::exchange(boxes_, {}); }

    ui::OleInitialization ole_;
    ui::Application application_;
    std::vector<Box> boxes_;
    // The button that every box is answered with.
    int boxAnswer_ = IDOK;
    // Every box of the program, the store's included, is caught here.
    const ui::MessageBoxOverride boxOverride_{
        application_,
        [this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            boxes_.push_back({text, caption, flags});
            return boxAnswer_;
        }};
    Tfrm_ViewHistory* form_ = nullptr;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real form with a program folder and a temporary directory of its own, worked with real
// clicks.
class ViewHistoryFolderTest : public ViewHistoryTest {
  protected:
    void SetUp() override {
        ShowForm();
        std::filesystem::create_directories(scratch_.Path() / "app" / "history");
        std::filesystem::create_directories(TempDir());
        scratch_.PointTempAt(TempDir());
        AppDir = (scratch_.Path() / "app").string() + "\\";
        // The link is the program's global: every test starts as the program does, without one.
        CurrentLink.clear();
    }

    std::filesystem::path TempDir() const { return scratch_.Path() / "temp"; }
    std::string HistoryPath(const std::string& name) const { return AppDir + "history\\" + name; }

    // Every file of the temporary directory with its bytes.
    std::map<std::string, std::string> TempContent() const {
        std::map<std::string, std::string> content;
        for (const auto& entry : std::filesystem::directory_iterator(TempDir())) {
            content.emplace(entry.path().filename().string(), ReadBytes(entry.path()));
        }
        return content;
    }

    ui::TreeNode Leaf(int category) const {
        for (int index = 0; index < form_->tv_History.NodeCount(); ++index) {
            const ui::TreeNode node = form_->tv_History.NodeAt(index);
            if (form_->tv_History.Data(node) == category) {
                return node;
            }
        }
        ADD_FAILURE() << "no leaf for category " << category;
        return nullptr;
    }

    // Clicks with real input and waits until the form's click handler has run.
    ::testing::AssertionResult AwaitClick(std::function<void()>& handler,
                                          const std::function<void()>& click) {
        const std::function<void()> original = handler;
        bool handled = false;
        handler = [&] {
            handled = true;
            original();
        };
        click();
        const bool arrived = krv::test::ProcessUntil(application_, [&] { return handled; });
        handler = original;
        return arrived ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "the click did not reach the form";
    }

    ::testing::AssertionResult ClickNode(ui::TreeNode node) {
        ui::TreeView& tree = form_->tv_History;
        return AwaitClick(tree.onClick, [&] {
            krv::test::ClickAt(tree.Handle(), krv::test::Centre(tree.NodeRect(node)));
        });
    }

    ::testing::AssertionResult ClickCategory(int category) { return ClickNode(Leaf(category)); }

    ::testing::AssertionResult ClickRow(int row, const std::vector<WORD>& held = {}) {
        ui::ListView& list = form_->lv_History;
        return AwaitClick(list.onClick, [&] {
            krv::test::ClickAt(list.Handle(), krv::test::Centre(list.ItemRect(row)), held);
        });
    }

    // Delivers document complete to the browser host's event sink, as the control does.
    void CompleteDocument() {
        VARIANT url{};
        url.vt = VT_BSTR;
        url.bstrVal = ::SysAllocString(L"file:///C:/krvmsg.htm");
        VARIANT urlReference{};
        urlReference.vt = VT_BYREF | VT_VARIANT;
        urlReference.pvarVal = &url;
        VARIANT document{};
        document.vt = VT_DISPATCH;
        VARIANT arguments[] = {urlReference, document};
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        EXPECT_EQ(form_->wb_Info.EventSink()->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL,
                                                     LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                                     &parameters, nullptr, nullptr, nullptr),
                  S_OK);
        ::VariantClear(&url);
    }

    krv::test::ScratchFolder scratch_;
};

}  // namespace krv::test
