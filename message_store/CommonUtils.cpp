#include "message_store/CommonUtils.h"

#include "base/Gbk.h"

namespace krv {

std::string ReplaceFirst(std::string text, const std::string& part,
                         const std::string& replacement) {
    const std::size_t pos = base::FindOnCharBoundary(text, part);
    if (pos == std::string_view::npos) {
        return text;
    }
    text.replace(pos, part.size(), replacement);
    return text;
}

std::string AppendBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path;
}

platform::ShellRequest BuildShellRequest(const std::string& path) {
    platform::ShellRequest request;
    request.file = path;
    const std::size_t last = base::FindLastDelimiter(path, "\\:");
    if (last != std::string_view::npos) {
        request.directory = path.substr(0, last + 1);
    }
    return request;
}

void ShellOpen(const std::string& path) {
    struct Refusal {
        std::uint32_t code;
        std::string text;  // GBK, as every message box of the store
        std::string caption;
    };
    static const Refusal kRefusals[] = {
        {platform::kErrorFileNotFound, platform::Utf8ToGbk("无法打开，未找到该文件！"),
         platform::Utf8ToGbk("信息")},
        {platform::kErrorNoAssociation, platform::Utf8ToGbk("无法打开，请安装相关软件！"),
         platform::Utf8ToGbk("无关联")},
    };
    const std::uint32_t code = platform::ExecuteShellRequest(BuildShellRequest(path));
    for (const Refusal& refusal : kRefusals) {
        if (refusal.code == code) {
            platform::ShowMessageBox(refusal.text, refusal.caption, platform::kMessageBoxIconError);
        }
    }
}

}  // namespace krv
