// The data that the archive's search page reads, as classic scripts (a browser loads nothing else
// into a page opened from the disk): each calls a function of search.js with its data.
//   search/meta.js       the number of messages, the number of blocks of each and of index files;
//   search/i/<n>.js      index file n: for the grams whose hash falls on n, the blocks that hold
//                        them; or, where those would make a large file, the first gram of each
//                        of its parts search/i/<n>-<p>.js, so that a query loads only the part
//                        of the gram it looks up;
//   search/t/<m>-<b>.js  block b of the text of the m-th message counted from the oldest, with the
//                        message's folder, category, date caption and title, which a candidate is
//                        checked against and its excerpt cut from.
// A message's text is cut into blocks of a few kilobytes, each followed in its file by the first
// characters of the next, so that a query finds and shows a match by loading one small file
// however long the message. The grams of a block (ASCII letters folded to lower case) are its
// characters, its pairs of adjacent characters, the pairs it holds more than once, and every
// three characters of which one of the two pairs is held more than once; and a pair that many
// blocks hold tells where it stands (modulo 8) in each block that holds it once. So a query of
// common characters, whose pairs stand in most blocks, still meets few blocks that do not hold
// it.
// Blocks are numbered newest message first, and each gram's blocks are coded in that order, so
// that a query meets its first results first. Numbering the text files from the oldest keeps
// their names when newer messages come. Message texts stay GBK: the page loads the text files as
// GBK, which holds a Chinese character in two bytes where UTF-8 takes three and an escape six.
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

// The characters a query's match may reach past the block it starts in: a query of up to one more
// character is found in the file of the block it starts in.
inline constexpr std::size_t kSearchBlockOverlap = 16;

// A block of a text, in characters and in bytes of the text: its own characters, then those of
// the next block that its file holds too.
struct SearchBlock {
    std::size_t firstChar;
    std::size_t ownChars;
    std::size_t chars;  // with the next block's
    std::size_t begin;  // bytes
    std::size_t end;
};

// The blocks of a text (GBK): one for a short text, at most 64.
std::vector<SearchBlock> SearchBlocks(std::string_view text);

// The name under the archive's root of the text file of a block of the message of a rank, newest
// first from 0, among count messages.
std::string SearchTextFileName(std::size_t count, std::size_t rank, std::size_t block);
// The bytes of that text file: entry.text is the message's whole text.
std::string SearchTextFile(std::size_t count, std::size_t rank, std::size_t block,
                           const SearchBlock& part, const SearchEntry& entry);

// Receives each file of the search data: its name under the archive's root and its bytes.
using SearchFileSink = std::function<void(const std::string& name, std::string_view bytes)>;

// The memory, in bytes, that the grams of the messages may take while the index is made; those
// beyond it wait in files, each sorted, until the index files are written.
inline constexpr std::size_t kSearchGramBudget = std::size_t{1} << 20;

// An index file of more characters than this goes in parts of about as many.
inline constexpr std::size_t kSearchPartCharacters = 8192;

// Makes the index of count messages from their texts, then writes the index files and the meta
// file. The grams held in memory take at most gramBudget bytes: each time they fill it, they go
// sorted into a file of their own, named runs followed by a number; the files are merged, a few
// at a time while they come and the rest when the index is written, and removed with this
// writer. An index file takes partCharacters characters before it goes in parts.
class SearchIndexWriter {
  public:
    SearchIndexWriter(std::size_t count, std::filesystem::path runs,
                      std::size_t gramBudget = kSearchGramBudget,
                      std::size_t partCharacters = kSearchPartCharacters);
    ~SearchIndexWriter();
    SearchIndexWriter(const SearchIndexWriter&) = delete;
    SearchIndexWriter& operator=(const SearchIndexWriter&) = delete;

    // Takes the grams of the blocks (SearchBlocks(text)) of the text (GBK, as in its text files)
    // of the message of a rank; each message once. The texts of different messages may be given
    // side by side.
    void Add(std::size_t rank, std::string_view text, const std::vector<SearchBlock>& blocks);

    // With every message's text given, writes the index files and the meta file; gives the
    // number of parts of each index file, 0 for one written whole.
    std::vector<std::uint32_t> Write(const SearchFileSink& write);

  private:
    class RunFile;
    struct Posting;
    void Spill();
    std::filesystem::path NextRunPath();
    // Gives the postings of the runs, which it removes, in order.
    template <typename Take>
    static void Merge(std::vector<std::unique_ptr<RunFile>>& runs, const Take& take);

    std::size_t count_;
    std::filesystem::path runs_;
    std::size_t capacity_;
    std::size_t partCharacters_;
    std::mutex lock_;
    // A gram and the rank and block that hold it, as one word, beside its place in the order of
    // the index files.
    struct Posting {
        std::uint32_t order;
        std::uint64_t word;
        friend bool operator<(const Posting& a, const Posting& b) {
            return a.order != b.order ? a.order < b.order : a.word < b.word;
        }
    };
    static Posting Ordered(std::uint64_t word);
    static void SortPostings(std::vector<Posting>& postings);
    std::vector<Posting> postings_;
    // The number of blocks of the message of each rank.
    std::vector<std::uint8_t> blocks_;
    std::vector<std::unique_ptr<RunFile>> runFiles_;
    std::size_t runPaths_ = 0;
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
