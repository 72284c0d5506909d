#include "tools/krvmsg/archive/SearchIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/Gbk.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

// About this many grams with their messages make one index file of a few kilobytes: a query
// loads a few such files whatever the size of the archive.
constexpr std::size_t kPostingsPerIndexFile = 4096;
// A gram and a message rank share one 64-bit word: the rank takes the low bits.
constexpr int kRankBits = 24;
constexpr std::uint64_t kSingle = std::uint64_t{1} << 32;
constexpr char kDigits64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kHex[] = "0123456789abcdef";

// Decodes UTF-8 that a converter wrote (well formed) into code points.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string points;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < utf8.size(); ++i) {
            point = point << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        }
        points.push_back(point);
        at += static_cast<std::size_t>(length);
    }
    return points;
}

// The character of each GBK character as the archive shows it (the platform's conversion):
// indexed by the byte of a one-byte character, or by lead << 8 | trail of a pair. What is no
// character of GBK reads as U+FFFD.
const std::vector<char16_t>& CharTable() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> chars(0x10000, u'\uFFFD');
        const auto single = [](std::string_view utf8) {
            const std::u32string points = CodePoints(utf8);
            return points.size() == 1 && points[0] <= 0xFFFF ? static_cast<char16_t>(points[0])
                                                             : u'\uFFFD';
        };
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            chars[byte] = static_cast<char16_t>(byte);
        }
        chars[0x80] = single(platform::GbkToUtf8("\x80"));
        // One conversion per lead byte: its pairs, each ended by a line feed (no trail byte).
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            std::string pairs;
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                pairs.append({static_cast<char>(lead), static_cast<char>(trail), '\n'});
            }
            const std::string utf8 = platform::GbkToUtf8(pairs);
            std::size_t at = 0;
            for (unsigned trail = 0x40; trail <= 0xFE && at <= utf8.size(); ++trail) {
                const std::size_t end = std::min(utf8.find('\n', at), utf8.size());
                chars[lead << 8 | trail] = single(std::string_view(utf8).substr(at, end - at));
                at = end + 1;
            }
        }
        return chars;
    }();
    return table;
}

// chars is CharTable(), which a loop over a text takes once.
char16_t CharAt(const std::vector<char16_t>& chars, std::string_view gbk, std::size_t at,
                std::size_t length) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    return length == 1 ? chars[lead] : chars[lead << 8 | static_cast<unsigned char>(gbk[at + 1])];
}

void AppendEscape(std::string& out, char32_t c) {
    if (c > 0xFFFF) {
        c -= 0x10000;
        AppendEscape(out, 0xD800 + (c >> 10));
        AppendEscape(out, 0xDC00 + (c & 0x3FF));
        return;
    }
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHex[(c >> shift) & 0xF]);
    }
}

// Printable ASCII that cannot end a string or a script, nor open markup in any reader's eyes.
bool StandsAsItself(char32_t c) {
    constexpr std::string_view kSpecial = "\"'\\<>&";
    return c >= 0x20 && c < 0x7F && kSpecial.find(static_cast<char>(c)) == std::string_view::npos;
}

// A pair that stands for a Chinese character, which every GBK decoder reads alike, and whose
// trail byte is no backslash (which a reader taking the pair apart would see).
bool IsPlainChinese(std::string_view gbk, std::size_t at, char16_t c) {
    return gbk[at + 1] != '\\' && c >= 0x4E00 && c <= 0x9FA5;
}

// Chooses a gram's index file. The pairs of one first character whose second characters share
// their high byte hash alike and fall into one file, where their keys lie close together and
// code short.
std::uint32_t GramHash(std::uint64_t gram) {
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](std::uint32_t unit) { hash = (hash ^ unit) * 16777619u; };
    if (gram & kSingle) {
        mix(gram & 0xFFFF);
    } else {
        mix(static_cast<std::uint32_t>(gram >> 16));
        mix((gram >> 8) & 0xFF);
    }
    return hash;
}

// Gives every character and pair of adjacent characters of a text, once each and in no
// particular order. An open-addressing table marks the grams seen; a slot counts as empty unless
// marked for the current text, so that it is never cleared. A text uses as much of the table as
// its size asks, so that a short one stays in the cache after a long one.
class DistinctGrams {
  public:
    void Of(const std::u16string& units, std::vector<std::uint64_t>& grams) {
        grams.clear();
        const std::size_t size = std::bit_ceil(4 * units.size() + 16);
        if (size > slots_.size()) {
            slots_.assign(size, Slot{});
        }
        ++text_;
        const std::size_t mask = size - 1;
        const auto add = [&](std::uint64_t gram) {
            for (std::size_t at = (gram * 0x9E3779B97F4A7C15u) >> 20 & mask;;
                 at = (at + 1) & mask) {
                Slot& slot = slots_[at];
                if (slot.mark != text_) {
                    slot = {gram, text_};
                    grams.push_back(gram);
                    return;
                }
                if (slot.gram == gram) {
                    return;
                }
            }
        };
        for (std::size_t i = 0; i < units.size(); ++i) {
            add(kSingle | units[i]);
            if (i + 1 < units.size()) {
                add(std::uint64_t{units[i]} << 16 | units[i + 1]);
            }
        }
    }

  private:
    struct Slot {
        std::uint64_t gram = 0;
        std::uint32_t mark = 0;
    };
    std::vector<Slot> slots_;
    std::uint32_t text_ = 0;
};

// Bits, first bit first, as characters of six bits each.
class BitWriter {
  public:
    void Put(std::uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            Bit((value >> i) & 1);
        }
    }
    // Elias gamma, for value >= 1: as many zeros as value has bits after its first, then value.
    void Gamma(std::uint64_t value) {
        const int width = std::bit_width(value);
        Put(0, width - 1);
        Put(value, width);
    }
    void Bit(std::uint64_t bit) {
        held_ = held_ << 1 | bit;
        if (++count_ == 6) {
            text_.push_back(kDigits64[held_]);
            held_ = 0;
            count_ = 0;
        }
    }
    std::string Finish() {
        if (count_ > 0) {
            text_.push_back(kDigits64[held_ << (6 - count_)]);
        }
        return std::move(text_);
    }

  private:
    std::string text_;
    std::uint32_t held_ = 0;
    int count_ = 0;
};

// The Rice parameter of a gram's ranks: about the logarithm of the mean distance between them,
// which the page works out the same way from the number of ranks and of messages.
int RankParameter(std::size_t ranks, std::size_t messages) {
    int k = 0;
    while ((ranks << (k + 1)) <= messages) {
        ++k;
    }
    return k;
}

// The key of a gram in its index file: a character as itself, a pair after every character.
std::uint64_t GramKey(std::uint64_t gram) {
    return gram & kSingle ? gram & 0xFFFF : 0x10000 + gram;
}

// The Rice parameter that codes the distances between keys (each less one) in the fewest bits.
int KeyParameter(const std::vector<std::uint64_t>& keys) {
    int best = 0;
    std::uint64_t fewest = UINT64_MAX;
    for (int k = 0; k < 40; ++k) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::uint64_t distance = i == 0 ? keys[0] : keys[i] - keys[i - 1] - 1;
            bits += 2 * static_cast<std::uint64_t>(std::bit_width((distance >> k) + 1)) - 1 + k;
        }
        if (bits < fewest) {
            fewest = bits;
            best = k;
        }
    }
    return best;
}

// One gram's entry: the distance of its key from the one before, Rice-coded with keyParameter
// (the quotient in gamma code), the number of its messages in gamma code and their ranks, each
// as its distance from the one before (the first from rank 0), Rice-coded (the quotient in
// unary).
void AppendEntry(BitWriter& bits, std::uint64_t keyDistance, int keyParameter,
                 const std::vector<std::uint32_t>& ranks, std::size_t messages) {
    bits.Gamma((keyDistance >> keyParameter) + 1);
    bits.Put(keyDistance, keyParameter);
    bits.Gamma(ranks.size());
    const int k = RankParameter(ranks.size(), messages);
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        const std::uint32_t gap = i == 0 ? ranks[0] : ranks[i] - ranks[i - 1] - 1;
        for (std::uint32_t q = gap >> k; q > 0; --q) {
            bits.Bit(1);
        }
        bits.Bit(0);
        bits.Put(gap, k);
    }
}

std::uint32_t IndexFileOf(std::uint64_t gram, std::uint32_t files) {
    return GramHash(gram) & (files - 1);
}

// Writes index file number from the grams and ranks that fall on it, in no particular order.
void WriteIndexFile(std::uint32_t number, std::vector<std::uint64_t>& postings,
                    std::size_t messages, const SearchFileSink& write) {
    std::sort(postings.begin(), postings.end());
    // In the order of their keys: the characters, then the pairs.
    std::rotate(postings.begin(),
                std::partition_point(postings.begin(), postings.end(),
                                     [](std::uint64_t p) { return !((p >> kRankBits) & kSingle); }),
                postings.end());
    std::vector<std::uint64_t> keys;
    for (const std::uint64_t posting : postings) {
        if (keys.empty() || GramKey(posting >> kRankBits) != keys.back()) {
            keys.push_back(GramKey(posting >> kRankBits));
        }
    }
    const int keyParameter = KeyParameter(keys);
    BitWriter bits;
    std::uint64_t previous = 0;
    std::vector<std::uint32_t> ranks;
    for (auto at = postings.begin(); at != postings.end();) {
        const std::uint64_t gram = *at >> kRankBits;
        ranks.clear();
        for (; at != postings.end() && *at >> kRankBits == gram; ++at) {
            ranks.push_back(*at & ((std::uint32_t{1} << kRankBits) - 1));
        }
        const std::uint64_t key = GramKey(gram);
        AppendEntry(bits, key - previous, keyParameter, ranks, messages);
        previous = key + 1;
    }
    write(std::string(kSearchIndexFolder) + "/" + std::to_string(number) + ".js",
          "krvSearch.index(" + std::to_string(number) + "," + std::to_string(keyParameter) + "," +
              std::to_string(keys.size()) + ",\"" + bits.Finish() + "\");\n");
}

// The order in which postings are sorted before the number of index files is known: by their
// gram's hash read from its lowest bit up, so that the postings of one index file lie together
// whatever that number (a power of two).
bool ComesFirst(std::uint64_t a, std::uint64_t b) {
    const std::uint32_t ha = GramHash(a >> kRankBits);
    const std::uint32_t hb = GramHash(b >> kRankBits);
    const auto reversed = [](std::uint32_t h) {
        h = (h & 0x55555555u) << 1 | (h >> 1 & 0x55555555u);
        h = (h & 0x33333333u) << 2 | (h >> 2 & 0x33333333u);
        h = (h & 0x0F0F0F0Fu) << 4 | (h >> 4 & 0x0F0F0F0Fu);
        h = (h & 0x00FF00FFu) << 8 | (h >> 8 & 0x00FF00FFu);
        return std::rotl(h, 16);
    };
    const std::uint32_t ra = reversed(ha);
    const std::uint32_t rb = reversed(hb);
    return ra != rb ? ra < rb : a < b;
}

}  // namespace

std::string SearchTextFileName(std::size_t count, std::size_t rank) {
    return std::string(kSearchTextFolder) + "/" + std::to_string(count - 1 - rank) + ".js";
}

std::string SearchTextFile(std::size_t count, std::size_t rank, const SearchEntry& entry) {
    std::string file = "krvSearch.text(" + std::to_string(count - 1 - rank) + ",";
    file.append(JsLiteralFromUtf8(entry.folder))
        .append(",")
        .append(JsLiteralFromUtf8(entry.categoryCaption))
        .append(",")
        .append(JsLiteralFromGbk(entry.dateCaption))
        .append(",")
        .append(JsLiteralFromGbk(entry.title))
        .append(",")
        .append(JsLiteralFromGbk(entry.text))
        .append(");\n");
    return file;
}

namespace {

char16_t FoldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The characters of a GBK text as the page reads them from its literal (JsLiteralFromGbk),
// ASCII letters folded to lower case.
std::u16string UnitsOfText(std::string_view gbk) {
    const std::vector<char16_t>& chars = CharTable();
    std::u16string units;
    units.reserve(gbk.size());
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t length = base::GbkCharLength(gbk, at);
        units.push_back(FoldCase(CharAt(chars, gbk, at, length)));
        at += length;
    }
    return units;
}

}  // namespace

std::string JsLiteralFromGbk(std::string_view gbk) {
    const std::vector<char16_t>& chars = CharTable();
    std::string literal = "\"";
    literal.reserve(gbk.size() + 2);
    // The bytes from run on stand as they are and go in at once.
    std::size_t run = 0;
    for (std::size_t at = 0; at < gbk.size();) {
        const std::size_t length = base::GbkCharLength(gbk, at);
        const char16_t c = CharAt(chars, gbk, at, length);
        if (length == 2 ? IsPlainChinese(gbk, at, c) : StandsAsItself(c)) {
            at += length;
            continue;
        }
        literal.append(gbk.substr(run, at - run));
        if (StandsAsItself(c)) {
            literal.push_back(static_cast<char>(c));
        } else {
            AppendEscape(literal, c);
        }
        at += length;
        run = at;
    }
    literal.append(gbk.substr(run));
    literal.push_back('"');
    return literal;
}

std::string JsLiteralFromUtf8(std::string_view utf8) {
    std::string literal = "\"";
    for (const char32_t c : CodePoints(utf8)) {
        if (StandsAsItself(c)) {
            literal.push_back(static_cast<char>(c));
        } else {
            AppendEscape(literal, c);
        }
    }
    literal.push_back('"');
    return literal;
}

// Postings in the order ComesFirst gives, in a file of their own while the index is made.
class SearchIndexWriter::RunFile {
  public:
    RunFile(const std::filesystem::path& path, const std::vector<std::uint64_t>& postings)
        : native_(path), path_(platform::StorePath(path)), left_(postings.size()) {
        platform::WriteWholeFile(path_, {reinterpret_cast<const char*>(postings.data()),
                                         postings.size() * sizeof(std::uint64_t)});
        file_ = platform::InputFile(path_);
    }
    ~RunFile() {
        file_ = platform::InputFile();
        // A file that cannot be removed is a partial file, which the next export removes.
        std::error_code ignored;
        std::filesystem::remove(native_, ignored);
    }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // The next posting; false after the last.
    bool Next(std::uint64_t& posting) {
        if (at_ == held_.size()) {
            if (left_ == 0) {
                return false;
            }
            held_.resize(std::min<std::size_t>(left_, kHeld));
            std::size_t got = 0;
            const std::size_t want = held_.size() * sizeof(std::uint64_t);
            while (got < want) {
                const std::size_t read = file_.ReadAt(
                    offset_ + got, reinterpret_cast<char*>(held_.data()) + got, want - got);
                if (read == 0) {
                    throw platform::Error("Stream read error");
                }
                got += read;
            }
            offset_ += want;
            left_ -= held_.size();
            at_ = 0;
        }
        posting = held_[at_++];
        return true;
    }

  private:
    static constexpr std::size_t kHeld = 1024;
    std::filesystem::path native_;
    std::string path_;
    platform::InputFile file_;
    std::uint64_t offset_ = 0;
    std::size_t left_;
    std::vector<std::uint64_t> held_;
    std::size_t at_ = 0;
};

SearchIndexWriter::SearchIndexWriter(std::size_t count, std::filesystem::path runs,
                                     std::size_t gramBudget)
    : count_(count),
      runs_(std::move(runs)),
      capacity_(std::max<std::size_t>(1, gramBudget / sizeof(std::uint64_t))) {
    if (count >= (std::size_t{1} << kRankBits)) {
        throw platform::Error("Too many messages to index");
    }
}

SearchIndexWriter::~SearchIndexWriter() = default;

void SearchIndexWriter::Add(std::size_t rank, std::string_view text) {
    // Each thread keeps its table of grams from one text to the next.
    thread_local DistinctGrams distinct;
    std::vector<std::uint64_t> grams;
    distinct.Of(UnitsOfText(text), grams);
    const std::lock_guard lock(lock_);
    gramCount_ += grams.size();
    for (const std::uint64_t gram : grams) {
        if (postings_.size() == capacity_) {
            Spill();
        }
        postings_.push_back(gram << kRankBits | rank);
    }
}

void SearchIndexWriter::Spill() {
    std::sort(postings_.begin(), postings_.end(), ComesFirst);
    std::filesystem::path path = runs_;
    path += std::to_string(runFiles_.size()) + kPartialSuffix;
    runFiles_.push_back(std::make_unique<RunFile>(path, postings_));
    postings_.clear();
}

void SearchIndexWriter::Write(const SearchFileSink& write) {
    const auto files = static_cast<std::uint32_t>(
        std::bit_ceil(std::max<std::size_t>(1, gramCount_ / kPostingsPerIndexFile)));
    // The postings come file after file; a file that no gram falls on is written empty.
    std::vector<bool> written(files, false);
    std::vector<std::uint64_t> group;
    std::uint32_t current = 0;
    const auto flush = [&] {
        if (!group.empty()) {
            WriteIndexFile(current, group, count_, write);
            written[current] = true;
            group.clear();
        }
    };
    const auto take = [&](std::uint64_t posting) {
        const std::uint32_t file = IndexFileOf(posting >> kRankBits, files);
        if (file != current) {
            flush();
            current = file;
        }
        group.push_back(posting);
    };
    if (runFiles_.empty()) {
        std::sort(postings_.begin(), postings_.end(), ComesFirst);
        for (const std::uint64_t posting : postings_) {
            take(posting);
        }
        std::vector<std::uint64_t>().swap(postings_);
    } else {
        if (!postings_.empty()) {
            Spill();
        }
        std::vector<std::uint64_t>().swap(postings_);
        // The first posting of each run, the one that comes first on top.
        const auto later = [](const std::pair<std::uint64_t, std::size_t>& a,
                              const std::pair<std::uint64_t, std::size_t>& b) {
            return ComesFirst(b.first, a.first);
        };
        std::vector<std::pair<std::uint64_t, std::size_t>> heads;
        for (std::size_t run = 0; run < runFiles_.size(); ++run) {
            std::uint64_t posting = 0;
            if (runFiles_[run]->Next(posting)) {
                heads.emplace_back(posting, run);
            }
        }
        std::make_heap(heads.begin(), heads.end(), later);
        while (!heads.empty()) {
            std::pop_heap(heads.begin(), heads.end(), later);
            auto& [posting, run] = heads.back();
            take(posting);
            if (runFiles_[run]->Next(posting)) {
                std::push_heap(heads.begin(), heads.end(), later);
            } else {
                heads.pop_back();
            }
        }
        runFiles_.clear();
    }
    flush();
    for (std::uint32_t n = 0; n < files; ++n) {
        if (!written[n]) {
            WriteIndexFile(n, group, count_, write);
        }
    }
    write(kSearchMeta,
          "krvSearch.meta(" + std::to_string(count_) + "," + std::to_string(files) + ");\n");
}

}  // namespace krvmsg::archive
