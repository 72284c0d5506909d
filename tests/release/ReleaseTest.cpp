// The release as a Windows user gets it: the zip unpacked into an empty folder, a history
// folder beside the programs, and both programs run from there. RunFromZip.cmake unpacks the
// zip and names the folder in KRV_RELEASE_FOLDER.
#include "Version.h"
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageWriter.h"
#include "tests/e2e/MainWindowLayout.h"
#include "tests/e2e/ProgramUnderTest.h"
#include "tests/e2e/RemoteControls.h"
#include "tests/support/GbkText.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace krv::test::e2e {
namespace {

namespace fs = std::filesystem;
using base::win32::NarrowUtf8;
using base::win32::UniqueKernelHandle;
using base::win32::Widen;

// The folder the zip was unpacked into, as Wine shows a Linux path: on drive Z.
fs::path ReleaseFolder() {
    const char* folder = std::getenv("KRV_RELEASE_FOLDER");
    if (folder == nullptr || *folder == '\0') {
        throw std::runtime_error("KRV_RELEASE_FOLDER names no folder");
    }
    std::wstring path = base::win32::WidenUtf8(folder);
    if (path.front() == L'/') {
        path = L"Z:" + path;
    }
    return fs::path(path).make_preferred();
}

struct Message {
    std::string name;   // bare file name
    std::string title;  // GBK
};

// Category 4, newest first, as both programs list it.
const std::vector<Message>& Messages() {
    static const std::vector<Message> messages{
        {"4=rel20050901120000.msg", Gbk("新的蠕虫病毒正在网上传播")},
        {"4=rel20050801120000.msg", "An English title"},
        {"4=rel20050701120000.msg", Gbk("系统补丁 KB-2005 已发布")}};
    return messages;
}

std::string Utf8(std::string_view gbk) {
    return NarrowUtf8(Widen(gbk));
}

struct ToolRun {
    DWORD exitCode;
    std::string output;
};

// Runs the release's krvmsg.exe with the arguments in the release folder and returns its exit
// code and standard output.
ToolRun RunKrvmsg(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreatePipe");
    }
    const UniqueKernelHandle reader(readEnd);
    UniqueKernelHandle writer(writeEnd);
    SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writer.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring folder = ReleaseFolder().wstring();
    std::wstring line = L"\"";
    line.append(folder).append(L"\\krvmsg.exe\" ").append(arguments);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                        &startup, &started)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateProcessW");
    }
    const UniqueKernelHandle process(started.hProcess);
    const UniqueKernelHandle thread(started.hThread);
    // The child holds its own copy: the pipe ends when the child does.
    writer.Reset();

    ToolRun run{1, {}};
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(reader.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        for (DWORD at = 0; at < read; ++at) {
            // Standard output in text mode ends its lines with CR LF.
            if (buffer[at] != '\r') {
                run.output += buffer[at];
            }
        }
    }
    WaitForSingleObject(process.Get(), INFINITE);
    GetExitCodeProcess(process.Get(), &run.exitCode);
    return run;
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The rows of the list, one per line, for a failure's message.
std::string ShownRows(HWND list) {
    std::string shown = "the list shows:";
    for (const RemoteListRow& row : ReadListRows(list)) {
        shown.append("\n").append(NarrowUtf8(row.caption));
        shown.append(" | ").append(NarrowUtf8(row.subItem1));
    }
    return shown;
}

class ReleaseTest : public ::testing::Test {
  protected:
    // The client's history folder beside the programs, with messages packed by the store's own
    // writer.
    static void SetUpTestSuite() {
        const fs::path history = ReleaseFolder() / L"history";
        fs::create_directory(history);
        for (const Message& message : Messages()) {
            const std::string page =
                "<html><head>\n<title>" + message.title + "</title>\n</head><body>x</body></html>";
            std::ofstream(history / message.name, std::ios::binary)
                << PackMessage({"http://example.com/" + message.name, page, {}});
        }
    }

    void SetUp() override { CloseAllInstances(); }
    void TearDown() override { CloseAllInstances(); }
};

TEST_F(ReleaseTest, HoldsTheTwoProgramsAndTheReadMe) {
    std::set<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(ReleaseFolder())) {
        names.insert(entry.path().filename().wstring());
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"ReadMe.txt", L"ViewHistory.exe", L"history",
                                             L"krvmsg.exe"}));

    std::ifstream file(ReleaseFolder() / L"ReadMe.txt", std::ios::binary);
    const std::string readMe{std::istreambuf_iterator<char>(file), {}};
    EXPECT_TRUE(readMe.starts_with("\xEF\xBB\xBF")) << "no byte order mark for Notepad";
    for (const char* text :
         {"放在哪里", "history 文件夹", "Where to put it", "beside the client's history",
          "krvmsg list history 4", "ViewHistory " KRV_VERSION_TEXT "\r\n"}) {
        EXPECT_NE(readMe.find(text), std::string::npos) << text;
    }
}

TEST_F(ReleaseTest, KrvmsgPrintsTheVersion) {
    const ToolRun run = RunKrvmsg(L"--version");

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "krvmsg " KRV_VERSION_TEXT "\n");
}

TEST_F(ReleaseTest, KrvmsgListsACategoryOfTheHistoryBesideIt) {
    std::string expected;
    for (const Message& message : Messages()) {
        expected += Utf8(MessageDateCaption(message.name)) + "\t" + Utf8(message.title) + "\t" +
                    message.name + "\n";
    }

    const ToolRun run = RunKrvmsg(L"list history 4");

    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, expected);
}

TEST_F(ReleaseTest, ViewHistoryListsACategoryOfTheHistoryBesideIt) {
    const Program program(ReleaseFolder() / L"ViewHistory.exe");
    const Layout layout = FindLayout(WaitForMainWindow(program.ProcessId()));
    ASSERT_NE(layout.tree, nullptr);
    ASSERT_NE(layout.list, nullptr);
    SetForegroundWindow(layout.main);
    HTREEITEM leaf = nullptr;
    for (const RemoteTreeNode& node : ReadTree(layout.tree)) {
        if (!node.hasChildren && node.data == 4) {
            leaf = node.item;
        }
    }
    ASSERT_NE(leaf, nullptr) << "no leaf of category 4";

    ClickAt(Centre(TreeNodeScreenRect(layout.tree, leaf)));

    std::vector<RemoteListRow> expected;
    for (const Message& message : Messages()) {
        expected.push_back({Widen(MessageDateCaption(message.name)), Widen(message.title), false});
    }
    const auto rowsAsExpected = [&] {
        const std::vector<RemoteListRow> rows = ReadListRows(layout.list);
        return std::equal(rows.begin(), rows.end(), expected.begin(), expected.end(),
                          [](const RemoteListRow& row, const RemoteListRow& wanted) {
                              return row.caption == wanted.caption &&
                                     row.subItem1 == wanted.subItem1;
                          });
    };
    EXPECT_TRUE(WaitUntil(rowsAsExpected)) << ShownRows(layout.list);
}

TEST_F(ReleaseTest, ViewHistoryCarriesTheVersion) {
    const std::wstring program = (ReleaseFolder() / L"ViewHistory.exe").wstring();
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed.dwFileVersionMS,
              static_cast<DWORD>(MAKELONG(KRV_VERSION_MINOR, KRV_VERSION_MAJOR)));
    EXPECT_EQ(fixed.dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, KRV_VERSION_PATCH)));
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        ASSERT_TRUE(VerQueryValueW(info.data(),
                                   (std::wstring(L"\\StringFileInfo\\080404B0\\") + name).c_str(),
                                   &value, &length))
            << NarrowUtf8(name);
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)),
                  base::win32::WidenUtf8(KRV_VERSION_TEXT))
            << NarrowUtf8(name);
    }
}

}  // namespace
}  // namespace krv::test::e2e
