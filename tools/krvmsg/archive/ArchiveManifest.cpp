#include "tools/krvmsg/archive/ArchiveManifest.h"

#include <charconv>
#include <vector>

#include "tools/krvmsg/archive/ArchiveNames.h"

namespace krvmsg::archive {
namespace {

// The first line names the version of the archive's pages.
std::string Header() {
    return "krvmsg archive manifest " + std::to_string(kArchiveFormat) + "\n";
}

// Names, titles and errors may hold any byte: tabs, line ends and "%" are written as "%XX".
void AppendField(std::string& out, std::string_view field) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : field) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '%' || byte == 0x7f) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xf];
        } else {
            out += c;
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool DecodeField(std::string_view field, std::string& decoded) {
    if (field.find('%') == std::string_view::npos) {
        decoded = field;
        return true;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            decoded += field[i];
            continue;
        }
        if (field.size() - i < 3 || HexValue(field[i + 1]) < 0 || HexValue(field[i + 2]) < 0) {
            return false;
        }
        decoded += static_cast<char>(HexValue(field[i + 1]) << 4 | HexValue(field[i + 2]));
        i += 2;
    }
    return true;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    return fields;
}

}  // namespace

std::string FormatManifest(std::span<const ArchivedMessage> messages) {
    std::string text = Header();
    for (const ArchivedMessage& message : messages) {
        AppendField(text, message.fileName);
        text.append("\t")
            .append(std::to_string(message.stamp.size))
            .append("\t")
            .append(std::to_string(message.stamp.modified))
            .append(message.stamp.isFolder ? "\tfolder\t" : "\tfile\t");
        AppendField(text, message.folder);
        text += '\t';
        AppendField(text, message.title);
        text += '\t';
        AppendField(text, message.readError);
        text += '\n';
    }
    return text;
}

std::vector<ArchivedMessage> ParseManifest(std::string_view text) {
    const std::string header = Header();
    if (!text.starts_with(header)) {
        return {};
    }
    text.remove_prefix(header.size());
    std::vector<ArchivedMessage> messages;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return {};
        }
        const std::vector<std::string_view> fields = SplitFields(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (fields.size() != 7 || (fields[3] != "file" && fields[3] != "folder")) {
            return {};
        }
        ArchivedMessage& message = messages.emplace_back();
        message.stamp.isFolder = fields[3] == "folder";
        if (!DecodeField(fields[0], message.fileName) || !DecodeField(fields[4], message.folder) ||
            !DecodeField(fields[5], message.title) || !DecodeField(fields[6], message.readError) ||
            !ParseNumber(fields[1], message.stamp.size) ||
            !ParseNumber(fields[2], message.stamp.modified)) {
            return {};
        }
    }
    return messages;
}

}  // namespace krvmsg::archive
