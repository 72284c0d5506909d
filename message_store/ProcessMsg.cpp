#include "message_store/ProcessMsg.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "base/Gbk.h"
#include "message_store/CommonUtils.h"
#include "message_store/MessageRecords.h"
#include "platform/Platform.h"

namespace krv {
namespace {

// Title mode's first read: the link, the page length and, on most pages, the title line.
constexpr std::size_t kTitleFirstRead = 4096;
// Title mode keeps what it reads on the stack up to this size.
constexpr std::size_t kTitleScratch = 64 * 1024;
// The first bytes of the page in which title mode looks for the title; then twice as many.
constexpr std::size_t kTitleFirstLook = 256;

constexpr std::string_view kTitleTag = "<title>";
constexpr std::string_view kTitleEndTag = "</title>";

std::span<const char> Bytes(std::string_view bytes) {
    return {bytes.data(), bytes.size()};
}

// CR, LF and NUL end a line of a page (NUL its text as well).
constexpr bool EndsLine(char c) {
    // One comparison lets most bytes pass: the three lie below 14.
    return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0');
}

// The first byte at or after from that ends a line, or the end of the page.
std::size_t FindLineEnd(std::string_view page, std::size_t from) {
    // Eight bytes at a time: a word has a byte below 14 exactly when this test is not 0.
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    for (; page.size() - from >= 8; from += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, page.data() + from, 8);
        if (((word - 14 * kOnes) & ~word & kHighBits) != 0) {
            break;
        }
    }
    while (from < page.size() && !EndsLine(page[from])) {
        ++from;
    }
    return from;
}

// Where the title line of a page lies, once the bytes looked at decide it.
struct TitleLine {
    bool decided = false;
    std::size_t start = 0;
    std::size_t length = 0;  // 0: the page has no title line
};

// Finds the title line when the first bytes of a page decide it: they are the whole page, or
// they hold a NUL (the page text ends there) or a title line with its line end. Undecided
// otherwise: the title may lie further on, or the title line go on. Only the lines up to the
// title line are looked at. See FindTitle.
TitleLine FindTitleLine(std::string_view page, bool whole) {
    for (std::size_t start = 0;;) {
        const std::size_t end = FindLineEnd(page, start);
        if (end == page.size() && !whole) {
            return {};  // the last line may go on
        }
        const std::string_view line = page.substr(start, end - start);
        // A plain byte search first: a line without the tag anywhere has it on no boundary.
        if (line.find(kTitleTag) != std::string_view::npos &&
            base::FindOnCharBoundary(line, kTitleTag) != std::string_view::npos) {
            return {true, start, line.size()};
        }
        if (end == page.size() || page[end] == '\0') {
            return {true, 0, 0};  // the page text ends here
        }
        // A CR that ends the bytes given ends its line; whether an LF follows it matters only to
        // the next line, which then starts beyond them.
        const bool crlf = page[end] == '\r' && page.size() - end >= 2 && page[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
}

// The title from its line: the first "<title>" and then the first "</title>" taken out, as
// ReplaceFirst with an empty replacement takes them out. Built in title, whose room is reused.
void TitleFromLine(std::string_view line, std::string& title) {
    title.assign(line);
    for (const std::string_view tag : {kTitleTag, kTitleEndTag}) {
        const std::size_t at = base::FindOnCharBoundary(title, tag);
        if (at != std::string_view::npos) {
            title.erase(at, tag.size());
        }
    }
}

// Title mode: reads the link and the page's title, and of the file no more than the link, the
// page length and the page as far as its title line, checking that the file holds the whole
// page all the same. Records are judged as in a read of the whole file; the link and the title
// are set once the file's reads are over, so that a failing read leaves them as they were.
void ReadTitle(platform::InputFile& file, const MessageKey& key, std::string& link,
               std::string& title) {
    char scratch[kTitleScratch];
    MessageFileReader reader(file, key, scratch);
    reader.ReadAhead(kTitleFirstRead);
    if (!file) {
        return;  // a folder, which POSIX opens
    }
    const MessageFileReader::Record linkRecord = ReadLinkRecord(reader, link);
    const std::optional<MessageFileReader::Record> pageRecord = reader.BeginRecord();
    bool pageWhole = false;
    TitleLine line;
    if (pageRecord) {
        // The title is looked for in what has been read, unscrambled a little at a time, and
        // only when it is not found there is the rest of the page read.
        const std::size_t length = pageRecord->length;
        for (std::size_t look = std::min(kTitleFirstLook, length);;
             look = std::min(2 * look, length)) {
            const std::string_view seen = reader.BytesRead(pageRecord->offset, look);
            line = FindTitleLine(seen, seen.size() == length);
            if (line.decided || seen.size() < look || look == length) {
                break;
            }
        }
        if (line.decided) {
            pageWhole = reader.Holds(pageRecord->offset + pageRecord->length);
        } else if (const auto page = reader.Bytes(pageRecord->offset, pageRecord->length)) {
            pageWhole = true;
            line = FindTitleLine(*page, true);
        }
    }
    link.assign(reader.BytesRead(linkRecord.offset, linkRecord.length));
    if (!pageWhole) {
        RaiseStreamReadError();
    }
    if (line.length > 0) {
        TitleFromLine(reader.BytesRead(pageRecord->offset + line.start, line.length), title);
    }
}

// Writes the page set of a message file, read whole, into directory and sends the browser there.
void WritePageSet(platform::InputFile& file, std::uint64_t size, const MessageKey& key,
                  const std::string& directory, std::vector<std::string>* pictureFiles,
                  std::string& link, PageBrowser* browser) {
    MessageFileReader reader(file, key);
    int number = 0;
    const std::string_view page = DecodeMessage(reader, size, link, [&](std::string_view picture) {
        std::string name = directory + PictureFileName(++number);
        if (pictureFiles != nullptr) {
            pictureFiles->push_back(name);
        }
        platform::WriteWholeFile(name, Bytes(picture));
    });
    platform::WriteWholeFile(directory + kBackgroundFileName, platform::Resource("bg", "FILE"));

    const std::string pageFile = directory + kPageFileName;
    platform::WriteWholeFile(pageFile, Bytes(page));
    if (browser != nullptr) {
        browser->NavigatePage(pageFile);
    }
}

}  // namespace

std::string GetTempDir() {
    return AppendBackslash(platform::TempPath());
}

std::string FindTitle(std::string_view page) {
    const TitleLine line = FindTitleLine(page, true);
    std::string title;
    if (line.length > 0) {
        TitleFromLine(page.substr(line.start, line.length), title);
    }
    return title;
}

void LoadMessage(const std::string& fileName, std::vector<std::string>* pictureFiles,
                 std::string& link, PageBrowser* browser, bool titleMode, std::string& title) {
    title.clear();
    // One open tells whether a file stands there; only a failure asks the system what it is.
    platform::InputFile file = platform::InputFile::OpenExisting(fileName);
    if (!file && !file.OpenFailed()) {
        return;
    }
    // POSIX opens a folder too. Asking the size tells it before the picture list is touched; a
    // listing's read, which has no list, finds it at its first read instead.
    std::uint64_t size = 0;
    if (file && (!titleMode || pictureFiles != nullptr)) {
        size = file.Size();
        if (!file) {
            return;
        }
    }
    // A temporary directory that cannot be told refuses the preview before the picture list is
    // touched: the list still names the pictures of the page that the browser may be loading.
    const std::string directory = titleMode ? std::string() : GetTempDir();
    if (pictureFiles != nullptr) {
        pictureFiles->clear();
    }
    MessageKey key;
    BuildMessageKey(key);
    if (titleMode) {
        // A listing reads titles only: the page set in the temporary directory belongs to the
        // preview, whose page the browser may still be loading.
        if (file.OpenFailed()) {
            file.RaiseOpenError();
        }
        ReadTitle(file, key, link, title);
        return;
    }
    if (file.OpenFailed()) {
        file.RaiseOpenError();
    }
    WritePageSet(file, size, key, directory, pictureFiles, link, browser);
}

void ExtractPageSet(const std::string& fileName, const std::string& directory,
                    std::vector<std::string>& pictureFiles, std::string& link) {
    pictureFiles.clear();
    platform::InputFile file(fileName);
    MessageKey key;
    BuildMessageKey(key);
    WritePageSet(file, file.Size(), key, AppendBackslash(directory), &pictureFiles, link, nullptr);
}

std::string PictureFileName(int number) {
    return "msgpic" + std::to_string(number) + ".jpg";
}

}  // namespace krv
