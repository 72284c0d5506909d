// The platform services against the real system: natively the POSIX backend, under Wine the
// Win32 backend. What only Windows has (share modes, the shell, resources compiled by rc) is
// tested in the Windows build only.
#include "platform/Platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"

#ifdef _WIN32
#include "base/win32/SystemError.h"
#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "tests/support/BoxDismisser.h"

#include <windows.h>
// shellapi.h needs the declarations of windows.h before it.
#include <shellapi.h>
#endif

namespace {

using ::testing::AnyOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// None of its trail bytes in GBK is a backslash.
const std::string kChineseName = krv::test::Gbk("测试文件");

std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(base::win32::Widen(path));
#else
    std::string native = path;
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(native);
#endif
}

std::string ReadError(const std::string& path) {
    try {
        platform::ReadWholeFile(path);
    } catch (const platform::Error& error) {
        return error.what();
    }
    return "(no error)";
}

std::string WriteError(const std::string& path) {
    try {
        platform::WriteWholeFile(path, std::span<const char>("x", 1));
    } catch (const platform::Error& error) {
        return error.what();
    }
    return "(no error)";
}

void Write(const std::string& path, std::string_view bytes) {
    platform::WriteWholeFile(path, std::span<const char>(bytes.data(), bytes.size()));
}

// A folder of its own in the temporary directory, removed with everything in it.
class PlatformFilesTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return folder_ + name; }

    const krv::test::ScratchFolder scratch_;
    // As the store names it, with a trailing backslash.
    const std::string folder_ = scratch_.StorePath();
};

TEST(Platform, TempPathIsAnExistingFolder) {
    const std::string temp = platform::TempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(temp))) << temp;
#ifdef _WIN32
    EXPECT_THAT(temp, EndsWith("\\"));
#endif
}

TEST(Platform, ExecutablePathNamesThisProgram) {
    const std::string path = platform::ExecutablePath();
#ifdef _WIN32
    EXPECT_THAT(path, EndsWith("\\platform_tests.exe"));
#else
    EXPECT_THAT(path, EndsWith("/platform_tests"));
#endif
    EXPECT_TRUE(platform::IsExistingFile(path));
}

struct Content {
    const char* name;
    std::string bytes;
};

void PrintTo(const Content& content, std::ostream* os) {
    *os << content.name;
}

class PlatformContentTest : public PlatformFilesTest,
                            public ::testing::WithParamInterface<Content> {};

TEST_P(PlatformContentTest, WrittenFileReadsBackByteForByte) {
    const std::string path = Path("content.bin");
    // Something longer first: writing must replace the content, not overwrite its beginning.
    Write(path, std::string(5000, 'z'));
    Write(path, GetParam().bytes);
    EXPECT_EQ(platform::ReadWholeFile(path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Contents, PlatformContentTest,
                         ::testing::Values(Content{"Empty", ""},
                                           Content{"Binary", std::string("a\0b\r\n\x1A\xFF", 7)},
                                           Content{"Gbk", krv::test::Gbk("中文")},
                                           Content{"Large", std::string(200000, '\x5C')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformFilesTest, ChineseFileNameRoundTrip) {
    const std::string path = Path(kChineseName + ".txt");
    Write(path, "page");
    EXPECT_TRUE(platform::IsExistingFile(path));
    EXPECT_EQ(platform::ReadWholeFile(path), "page");
#ifdef _WIN32
    // The name on disk is the Chinese text itself, not its GBK bytes read as another code page.
    EXPECT_TRUE(std::filesystem::exists(FsPath(folder_) / L"测试文件.txt"));
#endif
    EXPECT_TRUE(platform::RemoveFile(path));
    EXPECT_FALSE(platform::IsExistingFile(path));
}

bool WriteNew(const std::string& path, std::string_view bytes) {
    return platform::WriteNewFile(path, std::span<const char>(bytes.data(), bytes.size()));
}

TEST_F(PlatformFilesTest, NewFileIsWrittenOnlyWhereNothingOfItsNameStands) {
    const std::string path = Path(kChineseName + ".partial");
    EXPECT_TRUE(WriteNew(path, "page"));
    EXPECT_EQ(platform::ReadWholeFile(path), "page");
    EXPECT_FALSE(WriteNew(path, "other")) << "a file stands there";
    EXPECT_EQ(platform::ReadWholeFile(path), "page");

    std::filesystem::create_directory(FsPath(Path("folder.partial")));
    EXPECT_FALSE(WriteNew(Path("folder.partial"), "page"));
    EXPECT_TRUE(std::filesystem::is_directory(FsPath(Path("folder.partial"))));

    // Any other failure raises, as WriteWholeFile's does.
    const std::string missing = Path("nofolder\\a.partial");
    try {
        WriteNew(missing, "page");
        ADD_FAILURE() << "a file in a missing folder was created";
    } catch (const platform::Error& error) {
        EXPECT_THAT(error.what(), StartsWith("Cannot create file \"" + missing + "\". "));
    }
}

#ifndef _WIN32
// A link of the name, whether it leads to a file or nowhere, is not written through.
TEST_F(PlatformFilesTest, NewFileIsNotWrittenThroughALink) {
    const std::filesystem::path victim = FsPath(Path("victim.txt"));
    Write(Path("victim.txt"), "keep");
    std::filesystem::create_symlink(victim, FsPath(Path("to-file.partial")));
    std::filesystem::create_symlink(FsPath(Path("nothing.txt")), FsPath(Path("dangling.partial")));

    EXPECT_FALSE(WriteNew(Path("to-file.partial"), "page"));
    EXPECT_FALSE(WriteNew(Path("dangling.partial"), "page"));
    EXPECT_EQ(platform::ReadWholeFile(Path("victim.txt")), "keep");
    EXPECT_FALSE(std::filesystem::exists(FsPath(Path("nothing.txt"))));
}
#endif

TEST_F(PlatformFilesTest, OpenFolderTellsTheFilesBelowIt) {
    std::filesystem::create_directories(FsPath(Path("a\\" + kChineseName)));
    Write(Path("a\\" + kChineseName + "\\page.htm"), "page");
    Write(Path("a\\top.htm"), "top");
    const platform::OpenFolder folder(Path("a"));

    EXPECT_TRUE(folder.HoldsFile("top.htm"));
    EXPECT_TRUE(folder.HoldsFile(kChineseName + "\\page.htm"));
    EXPECT_FALSE(folder.HoldsFile(kChineseName)) << "a folder is no file";
    EXPECT_FALSE(folder.HoldsFile("missing.htm"));
    EXPECT_FALSE(folder.HoldsFile("missing\\page.htm"));
    // Looked up when asked, not when opened.
    platform::RemoveFile(Path("a\\top.htm"));
    EXPECT_FALSE(folder.HoldsFile("top.htm"));
}

TEST_F(PlatformFilesTest, OnlyAFolderOpensAsOne) {
    Write(Path("file.htm"), "x");
    for (const std::string& path : {Path("missing"), Path("file.htm")}) {
        try {
            platform::OpenFolder folder(path);
            ADD_FAILURE() << path << " opened as a folder";
        } catch (const platform::Error& error) {
            EXPECT_THAT(error.what(), StartsWith("Cannot read folder \"" + path + "\". "));
        }
    }
}

TEST_F(PlatformFilesTest, FolderIsNotAnExistingFile) {
    std::filesystem::create_directory(FsPath(Path("sub.msg")));
    EXPECT_FALSE(platform::IsExistingFile(Path("sub.msg")));
    EXPECT_FALSE(platform::IsExistingFile(Path("missing.msg")));
}

TEST_F(PlatformFilesTest, DeletingReportsWhetherTheFileIsGone) {
    Write(Path("a.msg"), "x");
    std::filesystem::create_directory(FsPath(Path("folder.msg")));

    EXPECT_TRUE(platform::RemoveFile(Path("a.msg")));
    EXPECT_FALSE(platform::IsExistingFile(Path("a.msg")));
    EXPECT_TRUE(platform::RemoveFile(Path("a.msg"))) << "a missing file counts as gone";
    EXPECT_TRUE(platform::RemoveFile(Path("nofolder\\a.msg")));
    EXPECT_FALSE(platform::RemoveFile(Path("folder.msg"))) << "a folder is not deleted";
}

TEST_F(PlatformFilesTest, StampTellsSizeTimeOfChangeAndKind) {
    const std::string file = Path(kChineseName + ".msg");
    Write(file, "12345");
    std::filesystem::create_directory(FsPath(Path("sub.msg")));
    const std::filesystem::file_time_type earlier =
        std::filesystem::last_write_time(FsPath(file)) - std::chrono::hours(1);

    const std::optional<platform::PathStamp> written = platform::StampOf(file);
    std::filesystem::last_write_time(FsPath(file), earlier);
    const std::optional<platform::PathStamp> setBack = platform::StampOf(file);
    const std::optional<platform::PathStamp> folder = platform::StampOf(Path("sub.msg"));

    ASSERT_TRUE(written && setBack && folder);
    EXPECT_EQ(written->size, 5u);
    EXPECT_FALSE(written->isFolder);
    EXPECT_EQ(setBack->size, 5u);
    EXPECT_LT(setBack->modified, written->modified);
    EXPECT_TRUE(folder->isFolder);
    EXPECT_FALSE(platform::StampOf(Path("missing.msg")));
}

TEST_F(PlatformFilesTest, OnlyAFolderThatCanBeListedIsReadable) {
    std::filesystem::create_directory(FsPath(Path(kChineseName)));
    Write(Path("file"), "x");

    EXPECT_NO_THROW(platform::RequireReadableFolder(folder_));
    EXPECT_NO_THROW(platform::RequireReadableFolder(Path(kChineseName)));
    for (const std::string& name : {std::string("missing"), std::string("file")}) {
        try {
            platform::RequireReadableFolder(Path(name));
            ADD_FAILURE() << name << " was taken for a folder";
        } catch (const platform::Error& error) {
            EXPECT_THAT(error.what(), StartsWith("Cannot read folder \"" + Path(name) + "\". "));
        }
    }
}

TEST_F(PlatformFilesTest, InputFileReadsInSequenceAndInPlace) {
    const std::string path = Path("input.bin");
    Write(path, "0123456789");
    platform::InputFile file(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.Size(), 10u);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadAt(0, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // in place, then on in sequence from where the last sequential read ended
    EXPECT_EQ(file.ReadAt(8, buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '8');
    EXPECT_EQ(file.ReadAt(4, buffer, 16), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // the end, and beyond it
    EXPECT_EQ(file.ReadAt(10, buffer, 16), 0u);
    EXPECT_EQ(file.ReadAt(1000, buffer, 16), 0u);
    EXPECT_EQ(file.ReadAt(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
}

TEST_F(PlatformFilesTest, OpeningAnExistingFileTellsNothingThereFromAFile) {
    Write(Path(kChineseName + ".msg"), "message");
    std::filesystem::create_directory(FsPath(Path("folder.msg")));
    const std::string missing = Path("missing.msg");
    const std::string folder = Path("folder.msg");
    const std::string existing = Path(kChineseName + ".msg");

    const platform::InputFile none = platform::InputFile::OpenExisting(missing);
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.OpenFailed());

    // A system that opens folders finds one out at the first read or size, quietly.
    for (const bool bySize : {false, true}) {
        platform::InputFile file = platform::InputFile::OpenExisting(folder);
        if (file) {
            char byte = 0;
            EXPECT_EQ(bySize ? file.Size() : file.ReadAt(0, &byte, 1), 0u);
        }
        EXPECT_FALSE(file);
        EXPECT_FALSE(file.OpenFailed());
    }

    platform::InputFile file = platform::InputFile::OpenExisting(existing);
    ASSERT_TRUE(file);
    EXPECT_EQ(file.Size(), 7u);
    char buffer[8] = {};
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), "message");
}

TEST_F(PlatformFilesTest, FolderCannotBeReadWhole) {
    std::filesystem::create_directory(FsPath(Path("folder.msg")));
    EXPECT_THAT(ReadError(Path("folder.msg")),
                StartsWith("Cannot open file \"" + Path("folder.msg") + "\". "));
}

TEST_F(PlatformFilesTest, MissingFileCannotBeOpened) {
    const std::string path = Path("missing.msg");
    const std::string message = ReadError(path);
    EXPECT_THAT(message, StartsWith("Cannot open file \"" + path + "\". "));
#ifdef _WIN32
    EXPECT_EQ(message, "Cannot open file \"" + path + "\". " +
                           base::win32::SystemReason(ERROR_FILE_NOT_FOUND));
#endif
}

TEST_F(PlatformFilesTest, FileInMissingFolderCannotBeCreated) {
    const std::string path = Path("nofolder\\" + kChineseName + ".htm");
    const std::string message = WriteError(path);
    EXPECT_THAT(message, StartsWith("Cannot create file \"" + path + "\". "));
#ifdef _WIN32
    EXPECT_EQ(message, "Cannot create file \"" + path + "\". " +
                           base::win32::SystemReason(ERROR_PATH_NOT_FOUND));
#endif
}

TEST(Platform, MissingResourceRaises) {
    EXPECT_THROW(platform::Resource("nosuchresource", "FILE"), platform::Error);
}

TEST(Platform, BackgroundResourceIsAGifPicture) {
    const std::span<const char> bg = platform::Resource("bg", "FILE");
    ASSERT_GE(bg.size(), 6u);
    EXPECT_THAT(std::string(bg.data(), 6), AnyOf("GIF87a", "GIF89a"));
}

struct Conversion {
    const char* name;
    std::string gbk;
    std::string utf8;
};

void PrintTo(const Conversion& conversion, std::ostream* os) {
    *os << conversion.name;
}

class PlatformTextTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(PlatformTextTest, GbkAndUtf8ConvertBothWays) {
    EXPECT_EQ(platform::GbkToUtf8(GetParam().gbk), GetParam().utf8);
    EXPECT_EQ(platform::Utf8ToGbk(GetParam().utf8), GetParam().gbk);
    EXPECT_EQ(platform::Utf8ToGbkExactly(GetParam().utf8), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformTextTest,
    ::testing::Values(Conversion{"Empty", "", ""},
                      Conversion{"Ascii", "http://a.b/c?d=1", "http://a.b/c?d=1"},
                      Conversion{"Title",
                                 "\xA1\xB6KorvanWisplet\xA1\xB7\xD0\xC5\xCF\xA2\xB9\xDC\xC0\xED"
                                 "\xC6\xF7",
                                 "《KorvanWisplet》信息管理器"},
                      // The second character has a backslash as its trail byte.
                      Conversion{"BackslashTrailByte", "\xC4\xEA\xD5\x5C", "年誠"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlatformNotGbkTest : public ::testing::TestWithParam<Conversion> {};

// Both backends replace the same bytes: the byte at which no character begins, and only it.
TEST_P(PlatformNotGbkTest, BecomesReplacementCharacter) {
    EXPECT_EQ(platform::GbkToUtf8(GetParam().gbk), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformNotGbkTest,
    ::testing::Values(Conversion{"LeadByteAtEnd", "ab\x81", "ab\xEF\xBF\xBD"},
                      // 0x81 0x20 is no character: the space after the broken one stays.
                      Conversion{"LeadByteBeforeSpace", "a\x81 b", "a\xEF\xBF\xBD b"},
                      Conversion{"NoLeadByte",
                                 "a\xFF"
                                 "b",
                                 "a\xEF\xBF\xBD"
                                 "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Platform, CharacterThatGbkCannotHoldBecomesQuestionMark) {
    // ก (THAI CHARACTER KO KAI) has no GBK code.
    EXPECT_EQ(platform::Utf8ToGbk("aกz"), "a?z");
}

// Both backends refuse the whole text where a character has no GBK form, or a byte starts no
// UTF-8 character.
TEST(Platform, TextThatGbkCannotHoldHasNoExactForm) {
    EXPECT_EQ(platform::Utf8ToGbkExactly("aกz"), std::nullopt);
    EXPECT_EQ(platform::Utf8ToGbkExactly("a😀"), std::nullopt);
    EXPECT_EQ(platform::Utf8ToGbkExactly("a\xFFz"), std::nullopt);
    EXPECT_EQ(platform::Utf8ToGbkExactly("ab\xE4\xB8"), std::nullopt);  // cut short
}

TEST(Platform, MessageBoxGoesToTheProgramsHandler) {
    std::vector<std::string> seen;
    {
        const platform::MessageBoxRoute route(
            [&](const std::string& text, const std::string& caption, unsigned flags) {
                seen = {text, caption, std::to_string(flags)};
                return 1;
            });
        EXPECT_EQ(platform::ShowMessageBox(krv::test::Gbk("信息"), "caption", 16u), 1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{krv::test::Gbk("信息"), "caption", "16"}));
}

#ifdef _WIN32

using base::win32::UniqueFileHandle;
using base::win32::Widen;

UniqueFileHandle OpenOther(const std::string& path, DWORD access, DWORD share) {
    UniqueFileHandle file(::CreateFileW(Widen(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file) << "the other program could not open " << path;
    return file;
}

TEST_F(PlatformFilesTest, FileHeldOpenForWritingCannotBeRead) {
    const std::string path = Path("busy.msg");
    Write(path, "message");
    const UniqueFileHandle writer =
        OpenOther(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);

    EXPECT_EQ(ReadError(path), "Cannot open file \"" + path + "\". " +
                                   base::win32::SystemReason(ERROR_SHARING_VIOLATION));
}

// Opening a file that exists but is held without sharing fails quietly; the error comes when
// the caller asks for it, with the reason of the failed opening.
TEST_F(PlatformFilesTest, ExistingFileHeldOpenForWritingFailsToOpenWithItsReason) {
    const std::string path = Path("busy.msg");
    Write(path, "message");
    const UniqueFileHandle writer =
        OpenOther(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);

    const platform::InputFile file = platform::InputFile::OpenExisting(path);
    EXPECT_FALSE(file);
    ASSERT_TRUE(file.OpenFailed());
    std::string error = "(no error)";
    try {
        file.RaiseOpenError();
    } catch (const platform::Error& e) {
        error = e.what();
        EXPECT_EQ(e.SystemCode(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(error, "Cannot open file \"" + path + "\". " +
                         base::win32::SystemReason(ERROR_SHARING_VIOLATION));
}

TEST_F(PlatformFilesTest, FileOpenForReadingElsewhereCanBeRead) {
    const std::string path = Path("shared.msg");
    Write(path, "message");
    const UniqueFileHandle reader = OpenOther(path, GENERIC_READ, FILE_SHARE_READ);

    EXPECT_EQ(platform::ReadWholeFile(path), "message");
}

TEST_F(PlatformFilesTest, FileReadElsewhereWithoutWriteSharingCannotBeWritten) {
    const std::string path = Path("locked.msg");
    Write(path, "message");
    const UniqueFileHandle reader = OpenOther(path, GENERIC_READ, FILE_SHARE_READ);

    EXPECT_THAT(WriteError(path), StartsWith("Cannot create file \"" + path + "\". "));
}

bool RunningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(Platform, TempPathLongerThanMaxPath) {
    // The system reports the temporary folder from TMP. Windows gives a long one through a
    // second, larger ask; Wine refuses it, and that failure must become an error, not a path.
    wchar_t saved[32768] = {};
    const DWORD savedLength = ::GetEnvironmentVariableW(L"TMP", saved, 32768);
    const std::string longPath = "C:\\" + std::string(300, 'a') + "\\";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", Widen(longPath).c_str()));

    std::string outcome;
    try {
        outcome = platform::TempPath();
    } catch (const platform::Error& error) {
        outcome = error.what();
    }
    ::SetEnvironmentVariableW(L"TMP", savedLength > 0 ? saved : nullptr);
    if (RunningUnderWine()) {
        EXPECT_EQ(outcome, "Cannot get the temporary path. " +
                               base::win32::SystemReason(ERROR_FILENAME_EXCED_RANGE));
    } else {
        EXPECT_EQ(outcome, longPath);
    }
}

// The shell's own error dialogs would wait for a click: the tests ask it to show none.
constexpr std::uint32_t kNoUi = SEE_MASK_FLAG_NO_UI;

struct ShellCase {
    const char* name;
    std::string file;
    std::uint32_t expected;
};

void PrintTo(const ShellCase& shellCase, std::ostream* os) {
    *os << shellCase.name;
}

class PlatformShellTest : public PlatformFilesTest,
                          public ::testing::WithParamInterface<ShellCase> {};

TEST_P(PlatformShellTest, ReportsTheSystemErrorCode) {
    platform::ShellRequest request;
    request.mask = kNoUi;
    request.file = GetParam().file.empty() ? "" : Path(GetParam().file);
    EXPECT_EQ(platform::ExecuteShellRequest(request), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PlatformShellTest,
    ::testing::Values(ShellCase{"MissingFile", "missing.txt", ERROR_FILE_NOT_FOUND},
                      ShellCase{"MissingChineseFile", kChineseName + ".htm", ERROR_FILE_NOT_FOUND},
                      ShellCase{"MissingFolder", "nofolder\\page.htm", ERROR_PATH_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformFilesTest, ShellFailsOnFileThatNoProgramOpens) {
    const std::string path = Path("note.krvunassociated");
    Write(path, "x");
    platform::ShellRequest request;
    request.mask = kNoUi;
    request.file = path;
    // Windows has no association: 1155. Wine tries the file as a program instead: 193.
    EXPECT_THAT(platform::ExecuteShellRequest(request),
                AnyOf(std::uint32_t{ERROR_NO_ASSOCIATION}, std::uint32_t{ERROR_BAD_EXE_FORMAT}));
}

class PlatformShellBoxTest : public PlatformShellTest {};

TEST_P(PlatformShellBoxTest, FailureAfterTheShellsOwnBoxKeepsItsCode) {
    // Without SEE_MASK_FLAG_NO_UI the shell first shows its own box; Wine's box clears the last
    // error, and the code must still come back.
    const std::string path = Path(GetParam().file);
    if (GetParam().expected == ERROR_NO_ASSOCIATION) {
        Write(path, "x");
    }
    platform::ShellRequest request;
    request.file = path;
    krv::test::BoxDismisser dismisser;
    const std::uint32_t code = platform::ExecuteShellRequest(request);
    const std::vector<std::wstring> boxes = dismisser.Finish();

    EXPECT_EQ(code, GetParam().expected);
    EXPECT_EQ(boxes.size(), 1u) << "the shell's own box";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PlatformShellBoxTest,
    ::testing::Values(ShellCase{"MissingFile", "missing.txt", ERROR_FILE_NOT_FOUND},
                      ShellCase{"Unassociated", "note.krvunassociated", ERROR_NO_ASSOCIATION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformFilesTest, ShellStartsProgramWithParametersInDirectory) {
    // The started program writes a file relative to its working directory; a folder with a
    // Chinese name shows that the directory crosses the boundary intact.
    const std::string folder = Path(kChineseName);
    std::filesystem::create_directory(FsPath(folder));
    platform::ShellRequest request;
    request.mask = kNoUi;
    request.file = "cmd.exe";
    // Renamed once written, so that the file is complete when it appears.
    request.parameters = "/c echo started> part.txt && ren part.txt started.txt";
    request.directory = folder;
    request.show = SW_HIDE;
    ASSERT_EQ(platform::ExecuteShellRequest(request), 0u);

    const std::string marker = folder + "\\started.txt";
    for (int attempt = 0; attempt < 200 && !platform::IsExistingFile(marker); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(platform::IsExistingFile(marker));
    EXPECT_THAT(platform::ReadWholeFile(marker), StartsWith("started"));
}

#endif  // _WIN32

}  // namespace
