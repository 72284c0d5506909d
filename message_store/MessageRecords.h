// The record layer of a message file: the message key, the whole-file scrambling, the reader of
// length-prefixed records and the decoder of a message's records. The message reader, the writer
// and krvmsg share it; the window never needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace krv {

inline constexpr std::size_t kMessageKeyLength = 13;
using MessageKey = std::uint8_t[kMessageKeyLength];

// Fills key byte by byte at run time, so that the key never stands in the program as one block.
void BuildMessageKey(MessageKey& key);

// Scrambles or unscrambles a whole message file in place: byte i is combined with key byte
// i mod 13, however long the file is.
void ScrambleContent(std::span<const std::uint8_t, kMessageKeyLength> key, std::string& bytes);

// Scrambles or unscrambles, in place, a piece of a message file that starts at file offset
// offset: its byte i is combined with key byte (offset + i) mod 13, as a pass over the whole
// file would combine it.
void ScramblePiece(std::span<const std::uint8_t, kMessageKeyLength> key, char* bytes,
                   std::size_t count, std::uint64_t offset);

// Raises the error of a damaged record: "Stream read error".
[[noreturn]] void RaiseStreamReadError();

// Reads the records of a message file straight from the file, from its first byte, and reads
// and unscrambles no more of it than what it is asked for. Each record is a signed 32-bit
// little-endian length and that many bytes. A negative length, a length beyond the bytes that
// remain or a length field cut short makes a damaged record (BeginRecord gives nothing), and the
// raising is the caller's. The only errors raised here are the file's own (`Cannot open file
// ...`).
//
// What has been read is kept from the file's first byte on, in the caller's scratch buffer as
// long as it fits, then in a buffer of the reader's own of no more than the file holds (give or
// take one length field): a length is checked against the file before its bytes are made room
// for.
class MessageFileReader {
  public:
    MessageFileReader(platform::InputFile& file,
                      std::span<const std::uint8_t, kMessageKeyLength> key,
                      std::span<char> scratch = {});
    MessageFileReader(const MessageFileReader&) = delete;
    MessageFileReader& operator=(const MessageFileReader&) = delete;

    // Reads the file's first bytes, up to count, in one read. When the file turns out to be a
    // folder (which POSIX opens), the file closes and reads as empty.
    void ReadAhead(std::size_t count);

    // Reads the whole file now, before any other read; sizeHint is its size as the system last
    // told it.
    void ReadWholeFile(std::uint64_t sizeHint);

    struct Record {
        std::uint64_t offset;  // of its first byte in the file
        std::size_t length;
    };

    // Reads the next record's length field: a field due exactly at the end of the file reads as
    // a record of length 0. Nothing when the field is cut short or the length negative. The
    // record's bytes are not checked against the end of the file: see Holds and Bytes. The next
    // record is looked for after this one.
    std::optional<Record> BeginRecord();

    // Reads the next record whole: nothing when it is damaged.
    std::optional<std::string_view> ReadRecord();

    // True when the file holds at least end bytes; reads at most one byte to find out.
    bool Holds(std::uint64_t end);

    // The file's bytes [offset, offset + count), unscrambled; nothing when the file ends first.
    // The bytes stay valid until the next call that reads.
    std::optional<std::string_view> Bytes(std::uint64_t offset, std::size_t count);

    // The bytes of [offset, offset + count) that have been read already, from offset on,
    // unscrambled.
    std::string_view BytesRead(std::uint64_t offset, std::size_t count);

    // True when no byte follows the last record begun.
    bool AtEnd();

    // The room for the file's bytes: the scratch buffer's size until more is needed.
    std::uint64_t Capacity() const { return capacity_; }

  private:
    // Reads until at least end bytes are there or the file has ended; asks for at least ask.
    void ReadUpTo(std::uint64_t end, std::uint64_t ask = 0);
    void MakeRoom(std::uint64_t capacity);
    void Unscramble(std::uint64_t end);

    platform::InputFile& file_;
    std::span<const std::uint8_t, kMessageKeyLength> key_;
    std::string own_;
    char* data_;
    std::uint64_t capacity_;
    std::uint64_t read_ = 0;   // bytes [0, read_) of the file are in data_
    std::uint64_t clear_ = 0;  // bytes [0, clear_) of them are unscrambled
    std::uint64_t held_ = 0;   // the file is known to hold at least this many bytes
    std::uint64_t next_ = 0;   // where the next record's length field is due
    bool ended_ = false;       // read_ is the whole file
};

// The one decoder of a message's records: the link, the page, then pictures up to the end of the
// file. Title mode reads the link record alone and the page only as far as its title; view mode
// and the tool decode the whole file.

// Reads the link record, the reader's first, which the file must hold whole, and tells where it
// lies: its bytes are reader.BytesRead(record). A damaged link record empties link and raises
// "Stream read error".
MessageFileReader::Record ReadLinkRecord(MessageFileReader& reader, std::string& link);

// Reads the whole file in one read through a reader that has read nothing yet (sizeHint: the
// file's size as the system last told it) and decodes it: the link goes to link as soon as its
// record is read, each picture to onPicture in file order, and the page comes back, valid as long
// as the reader. A damaged record raises "Stream read error" once what comes before it has been
// handed over.
std::string_view DecodeMessage(MessageFileReader& reader, std::uint64_t sizeHint, std::string& link,
                               const std::function<void(std::string_view picture)>& onPicture);

}  // namespace krv
