#include "tools/krvmsg/archive/SearchIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <thread>
#include <utility>

#include "base/Gbk.h"
#include "platform/Platform.h"
#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

// About this many grams with their messages make one index file of a few kilobytes: a query
// loads a few such files whatever the size of the archive.
constexpr std::size_t kPostingsPerIndexFile = 4096;
// At most this many runs of postings are merged at once.
constexpr std::size_t kMostRunsMerged = 128;
// A posting is one 64-bit word: the gram's key, then the rank of the message and the number of
// the block that hold it, then its place: for a pair the block holds once, kOnce and where it
// stands in the block (its residue: the place of its first character modulo 8), else 0.
constexpr int kRankBits = 20;
constexpr int kBlockBits = 6;
constexpr int kPlaceBits = 4;
constexpr int kResidueBits = 3;
constexpr std::uint32_t kOnce = 1u << kResidueBits;
constexpr int kSlotBits = kRankBits + kBlockBits + kPlaceBits;
constexpr std::size_t kMaxBlocks = std::size_t{1} << kBlockBits;
// The entry of a pair that more blocks than this hold gives, after each block, whether the block
// holds it once and then its residue there (two such pairs that each stand once in a block follow
// each other there only if their residues do); its repeated blocks then need no entry of their
// own.
constexpr std::size_t kPlacesAbove = 32;
// A text is cut into blocks of about this many bytes.
constexpr std::size_t kBlockBytes = 4096;
// A gram's key is its kind, then its value: a character's unit, a pair's two units, or a hash of
// three units.
enum GramKind : std::uint64_t { kCharacter = 0, kPair = 1, kRepeatedPair = 2, kTriple = 3 };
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
    // Compared one by one rather than looked up in a string: every character of every text
    // file comes here.
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '\\' && c != '<' && c != '>' &&
           c != '&';
}

// A pair that stands for a Chinese character, which every GBK decoder reads alike, and whose
// trail byte is no backslash (which a reader taking the pair apart would see).
bool IsPlainChinese(std::string_view gbk, std::size_t at, char16_t c) {
    return gbk[at + 1] != '\\' && c >= 0x4E00 && c <= 0x9FA5;
}

std::uint64_t GramKey(GramKind kind, std::uint32_t value) {
    return std::uint64_t{kind} << 32 | value;
}

std::uint32_t Fnv(std::initializer_list<std::uint32_t> units) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint32_t unit : units) {
        hash = (hash ^ unit) * 16777619u;
    }
    return hash;
}

std::uint32_t PairValue(char16_t first, char16_t second) {
    return std::uint32_t{first} << 16 | second;
}

// Chooses a gram's index file. The pairs of one first character whose second characters share
// their high byte hash alike and fall into one file, where their keys lie close together and
// code short; a pair held more than once falls beside the pair.
std::uint32_t GramHash(std::uint64_t key) {
    const auto value = static_cast<std::uint32_t>(key);
    switch (key >> 32) {
        case kCharacter:
            return Fnv({value});
        case kPair:
        case kRepeatedPair:
            return Fnv({value >> 16, (value & 0xFFFF) >> 8});
        default:
            return Fnv({value >> 16, value & 0xFFFF, 0x10000});
    }
}

// Gives every gram of a block once, in no particular order, as its key above its place: its
// characters, its pairs, the pairs it holds more than once, and every three characters of which
// one of the two pairs is held more than once. Each character marks its slot of a table of all
// characters with the block; an open-addressing table counts the pairs and triples. A slot counts
// as empty unless marked for the current block, so that neither table is ever cleared. A block
// uses as much of the second table as its size asks, so that a short one stays in the cache
// after a long one.
class BlockGrams {
  public:
    void Of(std::u16string_view units, std::vector<std::uint64_t>& grams) {
        grams.clear();
        pairs_.clear();
        const std::size_t size = std::bit_ceil(4 * units.size() + 16);
        if (size > slots_.size()) {
            slots_.assign(size, Slot{});
        }
        ++block_;
        mask_ = size - 1;
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (characters_[units[i]] != block_) {
                characters_[units[i]] = block_;
                grams.push_back(GramKey(kCharacter, units[i]) << kPlaceBits);
            }
            if (i + 1 < units.size()) {
                const std::uint32_t pair = PairValue(units[i], units[i + 1]);
                const Counted counted = Count(GramKey(kPair, pair), grams);
                if (counted.count == 1) {
                    grams[counted.slot->Gram()] |= kOnce | (i & (kOnce - 1));
                } else if (counted.count == 2) {
                    grams[counted.slot->Gram()] &= ~std::uint64_t{(1u << kPlaceBits) - 1};
                    grams.push_back(GramKey(kRepeatedPair, pair) << kPlaceBits);
                }
                pairs_.push_back(counted.slot);
            }
        }
        for (std::size_t i = 0; i + 2 < units.size(); ++i) {
            if (pairs_[i]->Count() >= 2 || pairs_[i + 1]->Count() >= 2) {
                Count(GramKey(kTriple, Fnv({units[i], units[i + 1], units[i + 2]})), grams);
            }
        }
    }

  private:
    // Sixteen bytes, so that four share a cache line.
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t mark = 0;
        // Its place in grams, then its count (up to 3) in the two low bits.
        std::uint32_t gramAndCount = 0;

        std::uint32_t Gram() const { return gramAndCount >> 2; }
        std::uint32_t Count() const { return gramAndCount & 3; }
    };
    // A slot and its count as it stands after the gram just counted, which the caller takes from
    // here rather than read back from the slot it was just written to.
    struct Counted {
        Slot* slot;
        std::uint32_t count;
    };

    // Counts one more of the gram, which goes into grams when it is new.
    Counted Count(std::uint64_t key, std::vector<std::uint64_t>& grams) {
        for (std::size_t at = (key * 0x9E3779B97F4A7C15u) >> 20 & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.mark != block_) {
                slot = {key, block_, static_cast<std::uint32_t>(grams.size()) << 2 | 1};
                grams.push_back(key << kPlaceBits);
                return {&slot, 1};
            }
            if (slot.key == key) {
                if (slot.Count() == 3) {
                    return {&slot, 3};
                }
                return {&slot, ++slot.gramAndCount & 3};
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::uint32_t block_ = 0;
    // The block that last held each character.
    std::vector<std::uint32_t> characters_ = std::vector<std::uint32_t>(0x10000, 0);
    // The slot of the pair at each place.
    std::vector<Slot*> pairs_;
};

// An index file's bits go fourteen to a character: the Chinese character U+4E00 + their value,
// which GBK (as the page loads the file) writes in two bytes, where printable ASCII would take
// more than two bytes for twelve bits.
constexpr int kUnitBits = 14;
constexpr char32_t kFirstUnit = 0x4E00;

// Appends the character of a value of fourteen bits: its two bytes in GBK, or its escape where
// GBK would end it in a backslash.
void AppendUnitCharacter(std::string& text, std::uint32_t value) {
    constexpr std::size_t kUnits = std::size_t{1} << kUnitBits;
    // The pair of each such character, read off the table the texts are read by; none where
    // the trail byte is a backslash.
    static const std::vector<std::array<char, 2>> pairs = [] {
        std::vector<std::array<char, 2>> table(kUnits, {'\0', '\0'});
        const std::vector<char16_t>& chars = CharTable();
        for (unsigned code = 0x8100; code < chars.size(); ++code) {
            const char16_t c = chars[code];
            if (c >= kFirstUnit && c < kFirstUnit + kUnits && (code & 0xFF) != '\\') {
                table[c - kFirstUnit] = {static_cast<char>(code >> 8), static_cast<char>(code)};
            }
        }
        return table;
    }();
    if (pairs[value][0] != '\0') {
        text.append(pairs[value].data(), 2);
    } else {
        AppendEscape(text, kFirstUnit + value);
    }
}

// Bits, first bit first.
class Bits {
  public:
    // Up to 64 bits of value.
    void Put(std::uint64_t value, int bits) {
        while (bits > 0) {
            const int used = static_cast<int>(size_ % 64);
            if (used == 0) {
                words_.push_back(0);
            }
            const int take = std::min(bits, 64 - used);
            const std::uint64_t mask =
                take == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << take) - 1;
            words_.back() |= ((value >> (bits - take)) & mask) << (64 - used - take);
            size_ += static_cast<std::size_t>(take);
            bits -= take;
        }
    }
    // Elias gamma, for value >= 1: as many zeros as value has bits after its first, then value.
    void Gamma(std::uint64_t value) {
        const int width = std::bit_width(value);
        Put(0, width - 1);
        Put(value, width);
    }
    void Bit(bool bit) { Put(bit ? 1 : 0, 1); }
    std::size_t Size() const { return size_; }
    // The count bits of other from its bit from on.
    void Append(const Bits& other, std::size_t from, std::size_t count) {
        for (std::size_t done = 0; done < count; done += 64) {
            const int bits = static_cast<int>(std::min<std::size_t>(64, count - done));
            Put(other.Read(from + done, bits), bits);
        }
    }
    void Clear() {
        words_.clear();
        size_ = 0;
    }
    // The bits as characters of fourteen bits each, the last filled with zeros.
    std::string Characters() const {
        std::string text;
        text.reserve(size_ / 7 + 2);
        for (std::size_t at = 0; at < size_; at += kUnitBits) {
            AppendUnitCharacter(text, static_cast<std::uint32_t>(Read(at, kUnitBits)));
        }
        return text;
    }

  private:
    // From 1 to 64 bits from bit at on, those past the end read as zeros.
    std::uint64_t Read(std::size_t at, int bits) const {
        const std::size_t word = at / 64;
        const int offset = static_cast<int>(at % 64);
        std::uint64_t high = words_[word] << offset;
        if (offset > 64 - bits && word + 1 < words_.size()) {
            high |= words_[word + 1] >> (64 - offset);
        }
        return high >> (64 - bits);
    }

    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

// The Rice parameter of a gram's blocks: about the logarithm of the mean distance between them,
// which the page works out the same way from the number of the gram's blocks and of all blocks.
int BlockParameter(std::size_t blocks, std::size_t all) {
    int k = 0;
    while ((blocks << (k + 1)) <= all) {
        ++k;
    }
    return k;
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

// The bits of a gram's entry after its key: the number of its blocks in gamma code and the blocks,
// each as its distance from the one before (the first from block 0), Rice-coded (the quotient in
// unary), each followed, for a pair that more than kPlacesAbove blocks hold, by a bit that tells
// whether the block holds it once and, if so, its residue.
void AppendEntryBits(Bits& bits, std::uint64_t key, std::span<const std::uint32_t> blocks,
                     std::span<const std::uint8_t> places, std::size_t allBlocks) {
    bits.Gamma(blocks.size());
    const bool placed = key >> 32 == kPair && blocks.size() > kPlacesAbove;
    const int k = BlockParameter(blocks.size(), allBlocks);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint32_t gap = i == 0 ? blocks[0] : blocks[i] - blocks[i - 1] - 1;
        for (std::uint32_t q = gap >> k; q > 0; --q) {
            bits.Bit(true);
        }
        bits.Bit(false);
        bits.Put(gap, k);
        if (placed) {
            bits.Bit(places[i] & kOnce);
            if (places[i] & kOnce) {
                bits.Put(places[i], kResidueBits);
            }
        }
    }
}

// A gram's entry: its bits lie among those of the entries of its index file, kept together
// rather than each in memory of its own.
struct IndexEntry {
    std::uint64_t key;
    std::size_t blocks;
    std::size_t begin;  // bits
    std::size_t size;
};

// Writes index file number from the entries of the grams that fall on it, in no particular
// order: each gram's key as its distance from the one before, Rice-coded with the file's
// parameter (the quotient in gamma code), then its entry. The pairs whose entries tell their
// places leave out the entries of their repeated blocks. Where the bits take more than
// partCharacters characters, they go in parts that each start a gram's entry, the first key of
// each part counted from 0 and the others from the first key of their part, named in the file
// itself; gives the number of parts, 0 for a file written whole.
std::uint32_t WriteIndexFile(std::uint32_t number, std::vector<IndexEntry>& entries,
                             const Bits& entryBits, std::size_t partCharacters,
                             const SearchFileSink& write) {
    std::sort(entries.begin(), entries.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    std::vector<std::uint32_t> placed;
    std::vector<const IndexEntry*> kept;
    for (const IndexEntry& entry : entries) {
        const auto value = static_cast<std::uint32_t>(entry.key);
        if (entry.key >> 32 == kPair && entry.blocks > kPlacesAbove) {
            placed.push_back(value);
        }
        if (entry.key >> 32 != kRepeatedPair ||
            !std::binary_search(placed.begin(), placed.end(), value)) {
            kept.push_back(&entry);
        }
    }
    std::vector<std::uint64_t> keys;
    for (const IndexEntry* entry : kept) {
        keys.push_back(entry->key);
    }
    const int keyParameter = KeyParameter(keys);
    struct Part {
        std::uint64_t firstKey = 0;
        std::size_t grams = 0;
        Bits bits;
    };
    std::vector<Part> parts(1);
    std::uint64_t previous = 0;
    for (const IndexEntry* entry : kept) {
        if (parts.back().grams > 0 &&
            parts.back().bits.Size() + entry->size > partCharacters * kUnitBits) {
            parts.push_back({entry->key, 0, {}});
            previous = entry->key;
        }
        Bits& bits = parts.back().bits;
        const std::uint64_t distance = entry->key - previous;
        bits.Gamma((distance >> keyParameter) + 1);
        bits.Put(distance, keyParameter);
        bits.Append(entryBits, entry->begin, entry->size);
        previous = entry->key + 1;
        ++parts.back().grams;
    }
    const std::string name = std::string(kSearchIndexFolder) + "/" + std::to_string(number);
    const auto index = [&](const std::string& file, const Part& part) {
        return "krvSearch.index(\"" + file + "\"," + std::to_string(keyParameter) + "," +
               std::to_string(part.grams) + ",\"" + part.bits.Characters() + "\"," +
               std::to_string(part.firstKey) + ");\n";
    };
    if (parts.size() == 1) {
        write(name + ".js", index(std::to_string(number), parts[0]));
        return 0;
    }
    std::string firstKeys;
    for (std::size_t n = 0; n < parts.size(); ++n) {
        const std::string part = std::to_string(number) + "-" + std::to_string(n);
        write(std::string(kSearchIndexFolder) + "/" + part + ".js", index(part, parts[n]));
        if (n > 0) {
            firstKeys.append(n > 1 ? "," : "").append(std::to_string(parts[n].firstKey));
        }
    }
    write(name + ".js",
          "krvSearch.parts(\"" + std::to_string(number) + "\",[" + firstKeys + "]);\n");
    return static_cast<std::uint32_t>(parts.size());
}

// Reverses the bits of a gram's hash: postings sorted by that, lowest bit of the hash first, lie
// together by index file whatever the number of files (a power of two).
std::uint32_t ReversedBits(std::uint32_t h) {
    h = (h & 0x55555555u) << 1 | (h >> 1 & 0x55555555u);
    h = (h & 0x33333333u) << 2 | (h >> 2 & 0x33333333u);
    h = (h & 0x0F0F0F0Fu) << 4 | (h >> 4 & 0x0F0F0F0Fu);
    h = (h & 0x00FF00FFu) << 8 | (h >> 8 & 0x00FF00FFu);
    return std::rotl(h, 16);
}

// The number of blocks of each message, newest first, one digit each, where a run of many
// messages of one number stands as "*", the digit, the number of messages and "*".
std::string BlockCounts(const std::vector<std::uint8_t>& blocks) {
    constexpr std::size_t kShortestRun = 8;
    std::string counts;
    for (std::size_t at = 0; at < blocks.size();) {
        std::size_t end = at;
        while (end < blocks.size() && blocks[end] == blocks[at]) {
            ++end;
        }
        const char digit = kDigits64[blocks[at] - 1];
        if (end - at >= kShortestRun) {
            counts.append("*").append(1, digit).append(std::to_string(end - at)).append("*");
        } else {
            counts.append(end - at, digit);
        }
        at = end;
    }
    return counts;
}

// The entries of one index file, each coded as its gram's postings end.
struct IndexFileEntries {
    std::uint32_t number = 0;
    std::vector<IndexEntry> entries;
    Bits bits;
};

// Codes and writes index files on a thread of its own while the merge gives the next ones; at
// most two wait. An error of its own comes back to the thread that gives the files.
class IndexFileWriter {
  public:
    using Code = std::function<void(IndexFileEntries&)>;

    explicit IndexFileWriter(Code code) : code_(std::move(code)), thread_([this] { Run(); }) {}
    ~IndexFileWriter() {
        if (thread_.joinable()) {
            Close();
            thread_.join();
        }
    }
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;

    void Put(IndexFileEntries file) {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return waiting_.size() < kMostWaiting || error_; });
        if (error_) {
            std::rethrow_exception(error_);
        }
        waiting_.push_back(std::move(file));
        changed_.notify_all();
    }

    // Waits until every file given is written.
    void Finish() {
        Close();
        thread_.join();
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

  private:
    static constexpr std::size_t kMostWaiting = 2;

    void Close() {
        const std::lock_guard lock(lock_);
        closed_ = true;
        changed_.notify_all();
    }

    void Run() {
        for (;;) {
            IndexFileEntries file;
            {
                std::unique_lock lock(lock_);
                changed_.wait(lock, [&] { return !waiting_.empty() || closed_; });
                if (waiting_.empty()) {
                    return;
                }
                file = std::move(waiting_.front());
                waiting_.pop_front();
                changed_.notify_all();
            }
            try {
                code_(file);
            } catch (...) {
                const std::lock_guard lock(lock_);
                error_ = std::current_exception();
                waiting_.clear();
                changed_.notify_all();
                return;
            }
        }
    }

    Code code_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<IndexFileEntries> waiting_;
    bool closed_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: it starts once everything it uses is in place
};

}  // namespace

std::vector<SearchBlock> SearchBlocks(std::string_view text) {
    const std::size_t count =
        std::clamp<std::size_t>((text.size() + kBlockBytes - 1) / kBlockBytes, 1, kMaxBlocks);
    std::vector<SearchBlock> blocks;
    std::size_t at = 0;
    std::size_t chars = 0;
    for (std::size_t n = 1; n <= count; ++n) {
        SearchBlock block{chars, 0, 0, at, 0};
        for (const std::size_t cut = n * text.size() / count; at < cut; ++chars) {
            at += base::GbkCharLength(text, at);
        }
        block.ownChars = chars - block.firstChar;
        block.end = at;
        for (std::size_t more = 0; more < kSearchBlockOverlap && block.end < text.size(); ++more) {
            block.end += base::GbkCharLength(text, block.end);
            ++block.chars;
        }
        block.chars += block.ownChars;
        blocks.push_back(block);
    }
    return blocks;
}

std::string SearchTextFileName(std::size_t count, std::size_t rank, std::size_t block) {
    return std::string(kSearchTextFolder) + "/" + std::to_string(count - 1 - rank) + "-" +
           std::to_string(block) + ".js";
}

std::string SearchTextFile(std::size_t count, std::size_t rank, std::size_t block,
                           const SearchBlock& part, const SearchEntry& entry) {
    std::string file =
        "krvSearch.text(" + std::to_string(count - 1 - rank) + "," + std::to_string(block) + ",";
    file.append(JsLiteralFromUtf8(entry.folder))
        .append(",")
        .append(JsLiteralFromUtf8(entry.categoryCaption))
        .append(",")
        .append(JsLiteralFromGbk(entry.dateCaption))
        .append(",")
        .append(JsLiteralFromGbk(entry.title))
        .append(",")
        .append(JsLiteralFromGbk(
            std::string_view(entry.text).substr(part.begin, part.end - part.begin)))
        .append(",")
        .append(std::to_string(part.ownChars))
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

void SearchIndexWriter::SortPostings(std::vector<Posting>& postings) {
    // Each posting goes in place among those of the high bits of its order (following each
    // displaced one to its own place, so that nothing is held aside), then each such share,
    // a few postings, is sorted: the orders are hashes, spread evenly.
    constexpr int kHighBits = 12;
    const auto high = [](const Posting& posting) { return posting.order >> (32 - kHighBits); };
    std::vector<std::size_t> next(std::size_t{1} << kHighBits, 0);
    for (const Posting& posting : postings) {
        ++next[high(posting)];
    }
    std::vector<std::size_t> end(next.size());
    std::size_t at = 0;
    for (std::size_t share = 0; share < next.size(); ++share) {
        at += next[share];
        end[share] = at;
        next[share] = at - next[share];
    }
    for (std::size_t share = 0; share < next.size(); ++share) {
        while (next[share] < end[share]) {
            Posting held = postings[next[share]];
            for (std::uint32_t goes = high(held); goes != share; goes = high(held)) {
                std::swap(held, postings[next[goes]++]);
            }
            postings[next[share]++] = held;
        }
    }
    for (std::size_t share = 0, begin = 0; share < end.size(); begin = end[share++]) {
        std::sort(postings.begin() + static_cast<std::ptrdiff_t>(begin),
                  postings.begin() + static_cast<std::ptrdiff_t>(end[share]));
    }
}

SearchIndexWriter::Posting SearchIndexWriter::Ordered(std::uint64_t word) {
    return {ReversedBits(GramHash(word >> kSlotBits)), word};
}

// Postings in order, in files of their own (read one after the other, each removed once read)
// while the index is made, merged from runs of a level or spilled at level 0.
class SearchIndexWriter::RunFile {
  public:
    explicit RunFile(int level) : level_(level) {}
    ~RunFile() {
        file_ = platform::InputFile();
        for (; chunk_ < chunks_.size(); ++chunk_) {
            Remove(chunks_[chunk_].path);
        }
    }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    int Level() const { return level_; }

    // Writes words, which come after those written before, into a file of the path.
    void Add(const std::filesystem::path& path, std::span<const std::uint64_t> words) {
        chunks_.push_back({path, platform::StorePath(path), words.size()});
        platform::WriteWholeFile(
            chunks_.back().storePath,
            {reinterpret_cast<const char*>(words.data()), words.size() * sizeof(std::uint64_t)});
    }

    // The next posting; false after the last.
    bool Next(std::uint64_t& posting) {
        while (at_ == held_.size()) {
            if (chunk_ == chunks_.size()) {
                return false;
            }
            const Chunk& chunk = chunks_[chunk_];
            if (offset_ == 0) {
                file_ = platform::InputFile(chunk.storePath);
            }
            held_.resize(std::min<std::size_t>(chunk.words - offset_, kHeld));
            std::size_t got = 0;
            const std::size_t want = held_.size() * sizeof(std::uint64_t);
            while (got < want) {
                const std::size_t read =
                    file_.ReadAt(offset_ * sizeof(std::uint64_t) + got,
                                 reinterpret_cast<char*>(held_.data()) + got, want - got);
                if (read == 0) {
                    throw platform::Error("Stream read error");
                }
                got += read;
            }
            offset_ += held_.size();
            at_ = 0;
            if (offset_ == chunk.words) {
                file_ = platform::InputFile();
                Remove(chunk.path);
                ++chunk_;
                offset_ = 0;
            }
        }
        posting = held_[at_++];
        return true;
    }

  private:
    struct Chunk {
        std::filesystem::path path;
        std::string storePath;  // which the open file names while it is read
        std::size_t words;
    };

    static void Remove(const std::filesystem::path& path) {
        // A file that cannot be removed is a partial file, which the next export removes.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    // One page of the file: the runs merged at once hold no more than a few hundred
    // kilobytes.
    static constexpr std::size_t kHeld = 512;
    int level_;
    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0;
    platform::InputFile file_;
    std::size_t offset_ = 0;  // words of the chunk read
    std::vector<std::uint64_t> held_;
    std::size_t at_ = 0;
};

SearchIndexWriter::SearchIndexWriter(std::size_t count, std::filesystem::path runs,
                                     std::size_t gramBudget, std::size_t partCharacters)
    : count_(count),
      runs_(std::move(runs)),
      // A posting held takes its word and its order, and its word again while it is spilled.
      capacity_(std::max<std::size_t>(1, gramBudget / (sizeof(Posting) + sizeof(std::uint64_t)))),
      partCharacters_(partCharacters),
      blocks_(count, 1) {
    if (count >= (std::size_t{1} << kRankBits)) {
        throw platform::Error("Too many messages to index");
    }
}

SearchIndexWriter::~SearchIndexWriter() = default;

void SearchIndexWriter::Add(std::size_t rank, std::string_view text,
                            const std::vector<SearchBlock>& blocks) {
    // Each thread keeps its table of grams from one block to the next.
    thread_local BlockGrams distinct;
    const std::u16string units = UnitsOfText(text);
    std::vector<Posting> postings;
    std::vector<std::uint64_t> grams;
    for (std::size_t n = 0; n < blocks.size(); ++n) {
        distinct.Of(std::u16string_view(units).substr(blocks[n].firstChar, blocks[n].chars), grams);
        for (const std::uint64_t gram : grams) {
            postings.push_back(Ordered((gram >> kPlaceBits) << kSlotBits |
                                       (rank << kBlockBits | n) << kPlaceBits |
                                       (gram & ((1u << kPlaceBits) - 1))));
        }
    }
    const std::lock_guard lock(lock_);
    blocks_[rank] = static_cast<std::uint8_t>(blocks.size());
    gramCount_ += postings.size();
    for (const Posting& posting : postings) {
        if (postings_.size() == capacity_) {
            Spill();
        }
        postings_.push_back(posting);
    }
}

std::filesystem::path SearchIndexWriter::NextRunPath() {
    std::filesystem::path path = runs_;
    path += std::to_string(runPaths_++) + kPartialSuffix;
    return path;
}

template <typename Take>
void SearchIndexWriter::Merge(std::vector<std::unique_ptr<RunFile>>& runs, const Take& take) {
    // The first posting of each run, in a heap whose top comes first: the run whose posting is
    // taken gives its next in place of it, which sinks as far as it must.
    struct Head {
        Posting posting;
        std::size_t run;
    };
    std::vector<Head> heads;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        std::uint64_t word = 0;
        if (runs[run]->Next(word)) {
            heads.push_back({Ordered(word), run});
        }
    }
    const auto later = [](const Head& a, const Head& b) { return b.posting < a.posting; };
    std::make_heap(heads.begin(), heads.end(), later);
    while (!heads.empty()) {
        take(heads[0].posting);
        std::uint64_t word = 0;
        if (!runs[heads[0].run]->Next(word)) {
            std::pop_heap(heads.begin(), heads.end(), later);
            heads.pop_back();
            continue;
        }
        const Head head{Ordered(word), heads[0].run};
        std::size_t at = 0;
        for (;;) {
            std::size_t child = 2 * at + 1;
            if (child >= heads.size()) {
                break;
            }
            if (child + 1 < heads.size() && heads[child + 1].posting < heads[child].posting) {
                ++child;
            }
            if (!(heads[child].posting < head.posting)) {
                break;
            }
            heads[at] = heads[child];
            at = child;
        }
        heads[at] = head;
    }
    runs.clear();
}

void SearchIndexWriter::Spill() {
    SortPostings(postings_);
    std::vector<std::uint64_t> words;
    words.reserve(postings_.size());
    for (const Posting& posting : postings_) {
        words.push_back(posting.word);
    }
    postings_.clear();
    runFiles_.push_back(std::make_unique<RunFile>(0));
    runFiles_.back()->Add(NextRunPath(), words);
    // The last runs of one level, once there are kMostRunsMerged of them, merge into one of the
    // next level: no merge reads more runs at once, and each posting is written again only as
    // many times as there are levels.
    while (runFiles_.size() >= kMostRunsMerged &&
           std::all_of(runFiles_.end() - kMostRunsMerged, runFiles_.end(), [&](const auto& run) {
               return run->Level() == runFiles_.back()->Level();
           })) {
        std::vector<std::unique_ptr<RunFile>> merged(
            std::make_move_iterator(runFiles_.end() - kMostRunsMerged),
            std::make_move_iterator(runFiles_.end()));
        runFiles_.resize(runFiles_.size() - kMostRunsMerged);
        auto run = std::make_unique<RunFile>(merged.back()->Level() + 1);
        words.clear();
        Merge(merged, [&](const Posting& posting) {
            words.push_back(posting.word);
            if (words.size() == capacity_) {
                run->Add(NextRunPath(), words);
                words.clear();
            }
        });
        if (!words.empty()) {
            run->Add(NextRunPath(), words);
        }
        runFiles_.push_back(std::move(run));
    }
}

std::vector<std::uint32_t> SearchIndexWriter::Write(const SearchFileSink& write) {
    std::vector<std::uint32_t> firstBlocks(1, 0);
    for (const std::uint8_t blocks : blocks_) {
        firstBlocks.push_back(firstBlocks.back() + blocks);
    }
    const auto files = static_cast<std::uint32_t>(
        std::bit_ceil(std::max<std::size_t>(1, gramCount_ / kPostingsPerIndexFile)));
    // The postings come file after file, each gram's together; a file that no gram falls on is
    // written empty. Each file is coded and written while the next one's postings come.
    std::vector<bool> written(files, false);
    std::vector<std::uint32_t> parts(files, 0);
    IndexFileWriter writer([&](IndexFileEntries& file) {
        parts[file.number] =
            WriteIndexFile(file.number, file.entries, file.bits, partCharacters_, write);
        written[file.number] = true;
    });
    IndexFileEntries current;
    std::uint64_t key = 0;
    std::vector<std::uint32_t> blocks;
    std::vector<std::uint8_t> places;
    const auto endGram = [&] {
        if (!blocks.empty()) {
            const std::size_t begin = current.bits.Size();
            AppendEntryBits(current.bits, key, blocks, places, firstBlocks.back());
            current.entries.push_back({key, blocks.size(), begin, current.bits.Size() - begin});
            blocks.clear();
            places.clear();
        }
    };
    const auto flush = [&] {
        endGram();
        if (!current.entries.empty()) {
            writer.Put(std::exchange(current, IndexFileEntries()));
        }
    };
    const auto take = [&](const Posting& posting) {
        const std::uint32_t file = ReversedBits(posting.order) & (files - 1);
        if (file != current.number) {
            flush();
            current.number = file;
        }
        if (posting.word >> kSlotBits != key) {
            endGram();
            key = posting.word >> kSlotBits;
        }
        const auto slot =
            static_cast<std::uint32_t>(posting.word & ((std::uint64_t{1} << kSlotBits) - 1));
        const std::uint32_t block = slot >> kPlaceBits;
        blocks.push_back(firstBlocks[block >> kBlockBits] + (block & (kMaxBlocks - 1)));
        places.push_back(static_cast<std::uint8_t>(slot & ((1u << kPlaceBits) - 1)));
    };
    if (runFiles_.empty()) {
        SortPostings(postings_);
        for (const Posting& posting : postings_) {
            take(posting);
        }
        std::vector<Posting>().swap(postings_);
    } else {
        if (!postings_.empty()) {
            Spill();
        }
        std::vector<Posting>().swap(postings_);
        Merge(runFiles_, take);
    }
    flush();
    writer.Finish();
    std::vector<IndexEntry> none;
    for (std::uint32_t n = 0; n < files; ++n) {
        if (!written[n]) {
            WriteIndexFile(n, none, Bits(), partCharacters_, write);
        }
    }
    write(kSearchMeta, "krvSearch.meta(" + std::to_string(count_) + "," + std::to_string(files) +
                           ",\"" + BlockCounts(blocks_) + "\");\n");
    return parts;
}

}  // namespace krvmsg::archive
