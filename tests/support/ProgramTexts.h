// The program's texts as its windows show them, written out once for the window's tests in
// process and from outside, independently of the program's own GBK constants.
#pragma once

#include <string>

namespace krv::test {

// 《KorvanWisplet》信息管理器
inline const std::wstring kTitle = L"\u300aKorvanWisplet\u300b\u4fe1\u606f\u7ba1\u7406\u5668";
// 连接地址：
inline const std::wstring kLinkLabel = L"\u8fde\u63a5\u5730\u5740\uff1a";
// 信息
inline const std::wstring kInformation = L"\u4fe1\u606f";
// 询问
inline const std::wstring kQuestion = L"\u8be2\u95ee";
// 请选择你要删除的信息。
inline const std::wstring kChooseToDelete =
    L"\u8bf7\u9009\u62e9\u4f60\u8981\u5220\u9664\u7684\u4fe1\u606f\u3002";
// 确定要删除所有信息吗？
inline const std::wstring kConfirmDeleteAll =
    L"\u786e\u5b9a\u8981\u5220\u9664\u6240\u6709\u4fe1\u606f\u5417\uff1f";
// 部分信息无法删除。
inline const std::wstring kSomeNotDeleted =
    L"\u90e8\u5206\u4fe1\u606f\u65e0\u6cd5\u5220\u9664\u3002";
// 无法打开，未找到该文件！
inline const std::wstring kFileNotFound =
    L"\u65e0\u6cd5\u6253\u5f00\uff0c\u672a\u627e\u5230\u8be5\u6587\u4ef6\uff01";
// 无法打开，请安装相关软件！ under the caption 无关联
inline const std::wstring kNoAssociation =
    L"\u65e0\u6cd5\u6253\u5f00\uff0c\u8bf7\u5b89\u88c5\u76f8\u5173\u8f6f\u4ef6\uff01";
inline const std::wstring kNoAssociationCaption = L"\u65e0\u5173\u8054";

}  // namespace krv::test
