#include "bench/StorePairs.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>

#include "bench/BenchHistory.h"
#include "message_store/EncryptLib.h"
#include "message_store/HistoryFolder.h"
#include "message_store/MessageRecords.h"
#include "message_store/MessageWriter.h"
#include "message_store/ProcessMsg.h"
#include "platform/Platform.h"

namespace krv::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kAlignments = 16;  // buffer start offsets 0 .. 15 from a cache line
constexpr std::size_t kCacheLine = 64;
// The floor's first read: one page of the file, which holds the link and both length fields of
// any usual message.
constexpr std::size_t kFirstRead = 4096;

std::string SizeName(std::size_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes >> 10) + " KiB";
}

[[noreturn]] void CheckFailed(const std::string& what) {
    throw std::runtime_error("benchmark fixture check failed: " + what);
}

// The length field at offset of a scrambled message file, unscrambled on its own.
std::size_t LengthAt(const char* file, std::size_t offset, const MessageKey& key) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        const auto byte =
            static_cast<std::uint8_t>(file[offset + i]) ^ key[(offset + i) % kMessageKeyLength];
        value = value << 8 | byte;
    }
    if (static_cast<std::int32_t>(value) < 0) {
        throw std::runtime_error("negative record length");
    }
    return value;
}

// Reads on until buffer holds upTo bytes of the file. The buffer only grows, so that a call
// after the first spends nothing on zeroing it.
void ReadUpTo(PlainReader& file, std::vector<char>& buffer, std::size_t& have, std::size_t upTo) {
    if (buffer.size() < upTo) {
        buffer.resize(upTo);
    }
    while (have < upTo) {
        const std::size_t got = file.Read(buffer.data() + have, upTo - have);
        if (got == 0) {
            throw std::runtime_error("message file shorter than its records");
        }
        have += got;
    }
}

// Title mode's floor: open the file, read it as far as the end of its page record, close.
// The records stay scrambled: unscrambling is timed by XorScramble's own pairs.
std::size_t ReadLinkAndPageFloor(const NativeString& path, std::vector<char>& buffer,
                                 const MessageKey& key) {
    PlainReader file(path);
    if (buffer.size() < kFirstRead) {
        buffer.resize(kFirstRead);
    }
    std::size_t have = file.Read(buffer.data(), kFirstRead);
    ReadUpTo(file, buffer, have, 4);
    const std::size_t pageLengthAt = 4 + LengthAt(buffer.data(), 0, key);
    ReadUpTo(file, buffer, have, pageLengthAt + 4);
    const std::size_t pageEnd = pageLengthAt + 4 + LengthAt(buffer.data(), pageLengthAt, key);
    ReadUpTo(file, buffer, have, pageEnd);
    return have;
}

// The next record of a scrambled file in memory; advances at past it.
std::span<const char> NextRecord(std::span<const char> file, std::size_t& at,
                                 const MessageKey& key) {
    if (file.size() - at < 4) {
        throw std::runtime_error("length field cut short");
    }
    const std::size_t length = LengthAt(file.data(), at, key);
    at += 4;
    if (file.size() - at < length) {
        throw std::runtime_error("record beyond the end of the file");
    }
    const std::span<const char> record = file.subspan(at, length);
    at += length;
    return record;
}

// Every file in folder with its size.
std::map<fs::path, std::uintmax_t> FileSizes(const fs::path& folder) {
    std::map<fs::path, std::uintmax_t> sizes;
    for (const auto& entry : fs::directory_iterator(folder)) {
        sizes[entry.path().filename()] = entry.file_size();
    }
    return sizes;
}

fs::path MakeFolder(const fs::path& folder) {
    fs::create_directory(folder);
    return folder;
}

}  // namespace

void WritePageSetFloor(const NativeString& path, const NativeString& folder,
                       std::span<const char> background, std::vector<char>& buffer,
                       const MessageKey& key) {
    std::size_t have = 0;
    {
        PlainReader file(path);
        const std::size_t size = file.Size();
        ReadUpTo(file, buffer, have, size);
    }
    const std::span<const char> content(buffer.data(), have);
    std::size_t at = 0;
    NextRecord(content, at, key);
    const std::span<const char> page = NextRecord(content, at, key);
    for (int number = 1; at < content.size(); ++number) {
        WritePlainFile(folder + Native(PictureFileName(number)), NextRecord(content, at, key));
    }
    WritePlainFile(folder + Native(kBackgroundFileName), background);
    WritePlainFile(folder + Native(kPageFileName), page);
}

// One buffer for the scrambling and two for the copy, each with room to start at any offset
// from a cache line.
struct StorePairs::ScrambleBuffers {
    explicit ScrambleBuffers(std::size_t size)
        : size(size),
          scrambled(size + kCacheLine + kAlignments, 0x42),
          source(size + kCacheLine + kAlignments, 0x42),
          copy(size + kCacheLine + kAlignments) {}

    static std::uint8_t* At(std::vector<std::uint8_t>& buffer, int offset) {
        const auto address = reinterpret_cast<std::uintptr_t>(buffer.data());
        const std::size_t toLine = (kCacheLine - address % kCacheLine) % kCacheLine;
        return buffer.data() + toLine + offset;
    }

    std::size_t size;
    std::vector<std::uint8_t> scrambled;
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> copy;
};

StorePairs::StorePairs(int historyMessages)
    : tempFolder_(MakeFolder(scratch_.Path() / "temp")),
      messageFolder_(MakeFolder(scratch_.Path() / "messages")),
      historyFolder_(MakeFolder(scratch_.Path() / "history")) {
    scratch_.PointTempAt(tempFolder_);
    if (GetTempDir() != StoreFolder(tempFolder_)) {
        CheckFailed("the temporary directory is " + GetTempDir());
    }
    AddScramblePairs();

    const MessageParts realistic = RealisticMessage(1);
    AddTitlePair("realistic message (20 KB, 1 picture)", "realistic.msg", realistic);
    AddTitlePair("realistic page + 1 MiB of pictures", "heavy.msg",
                 {realistic.link, realistic.page, std::vector(4, std::string(256 << 10, '<'))});
    AddViewPair("1 MB message (realistic page, 10 pictures)", "ten.msg",
                {realistic.link, realistic.page, std::vector(10, std::string(100 << 10, '<'))});
    AddListingPair(historyMessages);
}

StorePairs::~StorePairs() = default;

void StorePairs::AddScramblePairs() {
    MessageKey key;
    BuildMessageKey(key);
    const std::span<const std::uint8_t> keyBytes(key);
    for (const std::size_t size :
         {std::size_t{64} << 10, std::size_t{1} << 20, std::size_t{16} << 20}) {
        auto& buffers = *scrambleBuffers_.emplace_back(std::make_unique<ScrambleBuffers>(size));
        const std::optional<double> target =
            size == (std::size_t{1} << 20) ? std::optional<double>(1.25) : std::nullopt;
        for (int offset = 0; offset < kAlignments; ++offset) {
            std::uint8_t* scrambled = ScrambleBuffers::At(buffers.scrambled, offset);
            const std::uint8_t* source = ScrambleBuffers::At(buffers.source, offset);
            std::uint8_t* copy = ScrambleBuffers::At(buffers.copy, offset);
            const std::string where = SizeName(size) + ", offset " + std::to_string(offset);
            pairs_.push_back(
                BenchPair{"XorScramble " + where, "memcpy " + where,
                          [keyBytes, scrambled, size] {
                              XorScramble(keyBytes, scrambled, static_cast<std::int32_t>(size));
                          },
                          [copy, source, size] { std::memcpy(copy, source, size); }, target});
        }
    }
}

void StorePairs::AddTitlePair(const std::string& what, const std::string& bareName,
                              const MessageParts& parts) {
    const std::string storePath = StoreFolder(messageFolder_) + bareName;
    platform::WriteWholeFile(storePath, PackMessage(parts));
    const NativeString path = NativeFolder(messageFolder_) + Native(bareName);
    MessageKey key;
    BuildMessageKey(key);

    std::string link;
    std::string title;
    LoadMessage(storePath, nullptr, link, nullptr, true, title);
    std::vector<char> buffer;
    const std::size_t floorBytes = ReadLinkAndPageFloor(path, buffer, key);
    if (link != parts.link || title.empty() ||
        floorBytes != 8 + parts.link.size() + parts.page.size()) {
        CheckFailed("title mode on " + bareName);
    }
    pairs_.push_back(BenchPair{
        "LoadMessage title mode, " + what, "open, read link and page, close",
        [storePath, link, title]() mutable {
            LoadMessage(storePath, nullptr, link, nullptr, true, title);
        },
        [path, buffer, key]() mutable { ReadLinkAndPageFloor(path, buffer, key); }, 1.25});
}

void StorePairs::AddViewPair(const std::string& what, const std::string& bareName,
                             const MessageParts& parts) {
    const std::string storePath = StoreFolder(messageFolder_) + bareName;
    platform::WriteWholeFile(storePath, PackMessage(parts));
    const NativeString path = NativeFolder(messageFolder_) + Native(bareName);
    const NativeString tempFolder = NativeFolder(tempFolder_);
    const std::span<const char> background = platform::Resource("bg", "FILE");
    MessageKey key;
    BuildMessageKey(key);

    // The floor must leave the same page set as the reader.
    std::vector<std::string> pictures;
    std::string link;
    std::string title;
    LoadMessage(storePath, &pictures, link, nullptr, false, title);
    const auto written = FileSizes(tempFolder_);
    fs::remove_all(tempFolder_);
    fs::create_directory(tempFolder_);
    std::vector<char> buffer;
    WritePageSetFloor(path, tempFolder, background, buffer, key);
    if (pictures.size() != parts.pictures.size() || written.size() != pictures.size() + 2 ||
        FileSizes(tempFolder_) != written) {
        CheckFailed("view mode on " + bareName);
    }
    pairs_.push_back(BenchPair{"LoadMessage view mode, " + what, "read file, write page set",
                               [storePath, pictures, link, title]() mutable {
                                   LoadMessage(storePath, &pictures, link, nullptr, false, title);
                               },
                               [path, tempFolder, background, buffer, key]() mutable {
                                   WritePageSetFloor(path, tempFolder, background, buffer, key);
                               },
                               1.25});
}

void StorePairs::AddListingPair(int messages) {
    largestHistoryMessage_ = WriteHistory(StoreFolder(historyFolder_), messages);
    const std::string historyDir = StoreFolder(historyFolder_);
    const std::string category = std::to_string(kCategory);
    const NativeString folder = NativeFolder(historyFolder_);
    MessageKey key;
    BuildMessageKey(key);

    const auto listing = [historyDir, category] {
        int titled = 0;
        ListCategoryMessages(historyDir, category, [&](const HistoryEntry& entry) {
            titled += !entry.title.empty() && entry.readError.empty();
        });
        return titled;
    };
    auto floor = [folder, category, buffer = std::vector<char>(), key]() mutable {
        int read = 0;
        ForEachMessageName(folder, category, [&](NativeStringView name) {
            read += ReadLinkAndPageFloor(folder + NativeString(name), buffer, key) > 0;
        });
        return read;
    };
    if (listing() != messages || floor() != messages) {
        CheckFailed("the listing of " + std::to_string(messages) + " messages");
    }
    pairs_.push_back(BenchPair{"ListCategoryMessages, " + std::to_string(messages) + " messages",
                               "folder search, open, read link and page, close", listing, floor,
                               1.25});
}

}  // namespace krv::bench
