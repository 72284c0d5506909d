// The data that the archive's search page reads, as classic scripts (a browser loads nothing else
// into a page opened from the disk): each calls a function of search.js with its data.
//   search/meta.js      the number of messages and of index files, the category captions;
//   search/i/<n>.js     index file n: for every character, and every pair of adjacent characters,
//                       of the messages' texts (ASCII letters folded to lower case) whose hash
//                       falls on n, the messages that hold it;
//   search/t/<n>.js     the text of the n-th message counted from the oldest, with its folder,
//                       category, date caption and title, which a candidate is checked against
//                       and its excerpt cut from.
// Messages are ranked newest first, and each gram's messages are coded in that order, so that a
// query meets its first results first. Numbering the text files from the oldest keeps their names
// when newer messages come. Message texts stay GBK: the page loads the text files as GBK, which
// holds a Chinese character in two bytes where UTF-8 takes three and an escape six.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace krvmsg::archive {

inline constexpr char kSearchFolder[] = "search";
inline constexpr char kSearchMeta[] = "search/meta.js";
inline constexpr char kSearchIndexFolder[] = "search/i";
inline constexpr char kSearchTextFolder[] = "search/t";

struct SearchEntry {
    std::string folder;           // under the messages folder
    std::string categoryCaption;  // UTF-8
    std::string dateCaption;      // GBK
    std::string title;            // GBK
    std::string text;             // GBK, as krv::MessageText gives it
};

// The name under the archive's root of the text file of the message of a rank, newest first
// from 0, among count messages.
std::string SearchTextFileName(std::size_t count, std::size_t rank);
// The bytes of that text file.
std::string SearchTextFile(std::size_t count, std::size_t rank, const SearchEntry& entry);

// Receives each file of the search data: its name under the archive's root and its bytes.
using SearchFileSink = std::function<void(const std::string& name, std::string_view bytes)>;

// The memory, in bytes, that the grams of the messages may take while the index is made; those
// beyond it wait in files, each sorted, until the index files are written.
inline constexpr std::size_t kSearchGramBudget = std::size_t{2} << 20;

// Makes the index of count messages from their texts, then writes the index files and the meta
// file. The grams held in memory take at most gramBudget bytes: each time they fill it, they go
// sorted into a file of their own, named runs followed by a number; the files are merged when
// the index is written and removed with this writer.
class SearchIndexWriter {
  public:
    SearchIndexWriter(std::size_t count, std::filesystem::path runs,
                      std::size_t gramBudget = kSearchGramBudget);
    ~SearchIndexWriter();
    SearchIndexWriter(const SearchIndexWriter&) = delete;
    SearchIndexWriter& operator=(const SearchIndexWriter&) = delete;

    // Takes the grams of the text (GBK, as in its text file) of the message of a rank; each
    // message once. The texts of different messages may be given side by side.
    void Add(std::size_t rank, std::string_view text);

    // With every message's text given, writes the index files and the meta file.
    void Write(const SearchFileSink& write);

  private:
    class RunFile;
    void Spill();

    std::size_t count_;
    std::filesystem::path runs_;
    std::size_t capacity_;
    std::mutex lock_;
    // A gram and the rank of a message that holds it, as one word.
    std::vector<std::uint64_t> postings_;
    std::vector<std::unique_ptr<RunFile>> runFiles_;
    std::size_t gramCount_ = 0;
};

// A JavaScript string literal, in double quotes, that reads as the GBK text gbk when its file is
// loaded as GBK: Chinese characters stand as their two bytes, every other character that is not
// plain printable ASCII as a \u escape (quotes, backslashes, "<", control characters and
// bytes that are not GBK among them), so that no text ends its string or its script.
std::string JsLiteralFromGbk(std::string_view gbk);

// A JavaScript string literal of ASCII only, for UTF-8 text.
std::string JsLiteralFromUtf8(std::string_view utf8);

}  // namespace krvmsg::archive
