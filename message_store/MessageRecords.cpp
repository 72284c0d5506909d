#include "message_store/MessageRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "message_store/EncryptLib.h"
#include "platform/Platform.h"

namespace krv {
namespace {

// What the reader unscrambles at least in one pass, when that much has been read.
constexpr std::uint64_t kUnscrambleAhead = 512;

// Stores the constants into key one byte at a time, in order.
template <std::uint8_t... Bytes>
void StoreKeyBytes(MessageKey& key) {
    static_assert(sizeof...(Bytes) == kMessageKeyLength);
    std::size_t at = 0;
    ((key[at++] = Bytes), ...);
}

}  // namespace

void BuildMessageKey(MessageKey& key) {
    // Built at run time on every call, never kept whole in the program's data.
    StoreKeyBytes<0x5A, 0xC3, 0x17, 0x9E, 0x44, 0xB8, 0x02, 0x6D, 0xF1, 0x39, 0x8A, 0xE5, 0x70>(
        key);
}

void ScrambleContent(std::span<const std::uint8_t, kMessageKeyLength> key, std::string& bytes) {
    ScramblePiece(key, bytes.data(), bytes.size(), 0);
}

void ScramblePiece(std::span<const std::uint8_t, kMessageKeyLength> key, char* bytes,
                   std::size_t count, std::uint64_t offset) {
    // XorScramble restarts its key on every call: it gets the key turned to the piece's phase.
    const auto phase = static_cast<std::size_t>(offset % kMessageKeyLength);
    MessageKey turned;
    std::memcpy(turned, key.data() + phase, kMessageKeyLength - phase);
    std::memcpy(turned + (kMessageKeyLength - phase), key.data(), phase);
    // It also counts in 32 bits, so a larger piece goes in parts whose lengths are whole
    // multiples of the key.
    constexpr std::size_t kPart =
        std::numeric_limits<std::int32_t>::max() / kMessageKeyLength * kMessageKeyLength;
    auto* data = reinterpret_cast<std::uint8_t*>(bytes);
    for (std::size_t done = 0; done < count;) {
        const std::size_t part = std::min(kPart, count - done);
        XorScramble(turned, data + done, static_cast<std::int32_t>(part));
        done += part;
    }
}

void RaiseStreamReadError() {
    throw platform::Error("Stream read error");
}

MessageFileReader::MessageFileReader(platform::InputFile& file,
                                     std::span<const std::uint8_t, kMessageKeyLength> key,
                                     std::span<char> scratch)
    : file_(file), key_(key), data_(scratch.data()), capacity_(scratch.size()) {}

void MessageFileReader::ReadAhead(std::size_t count) {
    const std::uint64_t ask = std::min<std::uint64_t>(count, capacity_);
    if (ask > read_) {
        ReadUpTo(read_ + 1, ask);
    }
}

void MessageFileReader::ReadWholeFile(std::uint64_t sizeHint) {
    own_ = platform::ReadWholeFile(file_, sizeHint);
    data_ = own_.data();
    capacity_ = read_ = held_ = own_.size();
    clear_ = 0;
    ended_ = true;
}

std::optional<MessageFileReader::Record> MessageFileReader::BeginRecord() {
    const std::uint64_t at = next_;
    ReadUpTo(at + 4);
    if (read_ <= at) {
        // The field is due exactly at the end: a record of length 0. (Before the end only when a
        // record was begun before this one without its bytes being checked.)
        return read_ == at ? std::optional<Record>(Record{at, 0}) : std::nullopt;
    }
    if (read_ - at < 4) {
        return std::nullopt;
    }
    Unscramble(at + 4);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(data_[at + static_cast<std::uint64_t>(i)]);
    }
    const auto length = static_cast<std::int32_t>(value);
    if (length < 0) {
        return std::nullopt;
    }
    next_ = at + 4 + static_cast<std::uint64_t>(length);
    return Record{at + 4, static_cast<std::size_t>(length)};
}

std::optional<std::string_view> MessageFileReader::ReadRecord() {
    const std::optional<Record> record = BeginRecord();
    if (!record) {
        return std::nullopt;
    }
    return Bytes(record->offset, record->length);
}

bool MessageFileReader::Holds(std::uint64_t end) {
    if (end <= held_) {
        return true;
    }
    if (ended_) {
        return false;
    }
    char last = 0;
    if (file_.ReadAt(end - 1, &last, 1) == 0) {
        return false;
    }
    held_ = end;
    return true;
}

std::optional<std::string_view> MessageFileReader::Bytes(std::uint64_t offset, std::size_t count) {
    const std::uint64_t end = offset + count;
    if (end > read_) {
        // Room is made only for what the file is known to hold.
        if (end > capacity_ && !Holds(end)) {
            return std::nullopt;
        }
        ReadUpTo(end);
        if (read_ < end) {
            return std::nullopt;
        }
    }
    Unscramble(end);
    return std::string_view(data_ + offset, count);
}

std::string_view MessageFileReader::BytesRead(std::uint64_t offset, std::size_t count) {
    if (offset >= read_) {
        return {};
    }
    const std::uint64_t end = std::min(offset + count, read_);
    Unscramble(end);
    return {data_ + offset, static_cast<std::size_t>(end - offset)};
}

bool MessageFileReader::AtEnd() {
    ReadUpTo(next_ + 1);
    return read_ <= next_;
}

void MessageFileReader::ReadUpTo(std::uint64_t end, std::uint64_t ask) {
    ask = std::max(ask, end);
    while (read_ < end && !ended_) {
        if (ask > capacity_) {
            MakeRoom(ask);
        }
        const std::size_t got = file_.ReadAt(read_, data_ + read_, ask - read_);
        if (got == 0) {
            ended_ = true;  // also a folder, which closed the file
            break;
        }
        read_ += got;
        held_ = std::max(held_, read_);
    }
}

void MessageFileReader::MakeRoom(std::uint64_t capacity) {
    if (data_ != own_.data() && read_ > 0) {
        own_.assign(data_, static_cast<std::size_t>(read_));  // out of the scratch buffer
    }
    own_.resize(static_cast<std::size_t>(capacity));
    data_ = own_.data();
    capacity_ = capacity;
}

void MessageFileReader::Unscramble(std::uint64_t end) {
    if (end > clear_) {
        // A little more than asked for, of what has been read: length fields and records come
        // one after the other, and one pass is cheaper than many small ones.
        end = std::min(read_, std::max(end, clear_ + kUnscrambleAhead));
        ScramblePiece(key_, data_ + clear_, static_cast<std::size_t>(end - clear_), clear_);
        clear_ = end;
    }
}

MessageFileReader::Record ReadLinkRecord(MessageFileReader& reader, std::string& link) {
    const std::optional<MessageFileReader::Record> record = reader.BeginRecord();
    if (!record || !reader.Bytes(record->offset, record->length)) {
        link.clear();
        RaiseStreamReadError();
    }
    return *record;
}

std::string_view DecodeMessage(MessageFileReader& reader, std::uint64_t sizeHint, std::string& link,
                               const std::function<void(std::string_view picture)>& onPicture) {
    reader.ReadWholeFile(sizeHint);
    const MessageFileReader::Record linkRecord = ReadLinkRecord(reader, link);
    link.assign(reader.BytesRead(linkRecord.offset, linkRecord.length));
    const std::optional<std::string_view> page = reader.ReadRecord();
    if (!page) {
        RaiseStreamReadError();
    }
    while (!reader.AtEnd()) {
        const std::optional<std::string_view> picture = reader.ReadRecord();
        if (!picture) {
            RaiseStreamReadError();
        }
        onPicture(*picture);
    }
    return *page;
}

}  // namespace krv
