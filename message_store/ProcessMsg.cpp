#include "message_store/ProcessMsg.h"

#include <span>

#include "message_store/CommonUtils.h"
#include "message_store/Gbk.h"
#include "message_store/MessageRecords.h"
#include "platform/Platform.h"

namespace krv {
namespace {

std::span<const char> Bytes(std::string_view bytes) {
    return {bytes.data(), bytes.size()};
}

void Unscramble(std::string& content) {
    MessageKey key;
    BuildMessageKey(key);
    ScrambleContent(key, content);
}

// Reads the link record into link and returns the page record; the pictures follow in reader.
std::string_view ReadLinkAndPage(RecordReader& reader, std::string& link) {
    link.clear();
    link = reader.ReadRecord();
    return reader.ReadRecord();
}

// Writes the page set of a message file's content into directory and sends the browser there.
void WritePageSet(std::string content, const std::string& directory,
                  std::vector<std::string>* pictureFiles, std::string& link, PageBrowser* browser) {
    Unscramble(content);
    RecordReader reader(content);
    const std::string_view page = ReadLinkAndPage(reader, link);
    for (int number = 1; !reader.AtEnd(); ++number) {
        const std::string_view picture = reader.ReadRecord();
        std::string name = directory + PictureFileName(number);
        if (pictureFiles != nullptr) {
            pictureFiles->push_back(name);
        }
        platform::WriteWholeFile(name, Bytes(picture));
    }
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
    page = page.substr(0, page.find('\0'));
    while (!page.empty()) {
        const std::size_t end = page.find_first_of("\r\n");
        const std::string_view line = page.substr(0, end);
        if (FindOnCharBoundary(line, "<title>") != std::string_view::npos) {
            return ReplaceFirst(ReplaceFirst(std::string(line), "<title>", ""), "</title>", "");
        }
        if (end == std::string_view::npos) {
            break;
        }
        const bool crlf = page[end] == '\r' && page.size() - end >= 2 && page[end + 1] == '\n';
        page.remove_prefix(end + (crlf ? 2 : 1));
    }
    return {};
}

void LoadMessage(const std::string& fileName, std::vector<std::string>* pictureFiles,
                 std::string& link, PageBrowser* browser, bool titleMode, std::string& title) {
    title.clear();
    if (!platform::IsExistingFile(fileName)) {
        return;
    }
    if (pictureFiles != nullptr) {
        pictureFiles->clear();
    }
    if (titleMode) {
        // A listing reads titles only: the page set in the temporary directory belongs to the
        // preview, whose page the browser may still be loading.
        std::string content = platform::ReadWholeFile(fileName);
        Unscramble(content);
        RecordReader reader(content);
        title = FindTitle(ReadLinkAndPage(reader, link));
        return;
    }
    const std::string directory = GetTempDir();
    WritePageSet(platform::ReadWholeFile(fileName), directory, pictureFiles, link, browser);
}

void ExtractPageSet(const std::string& fileName, const std::string& directory,
                    std::vector<std::string>& pictureFiles, std::string& link) {
    pictureFiles.clear();
    WritePageSet(platform::ReadWholeFile(fileName), AppendBackslash(directory), &pictureFiles, link,
                 nullptr);
}

std::string PictureFileName(int number) {
    return "msgpic" + std::to_string(number) + ".jpg";
}

}  // namespace krv
