// The program's texts as its windows show them, written out once for the window's tests in
// process and from outside, independently of the program's own GBK constants.
#pragma once

#include <string>

namespace krv::test {

inline const std::wstring kTitle = L"《KorvanWisplet》信息管理器";
inline const std::wstring kLinkLabel = L"连接地址：";
inline const std::wstring kInformation = L"信息";
inline const std::wstring kQuestion = L"询问";
inline const std::wstring kChooseToDelete = L"请选择你要删除的信息。";
inline const std::wstring kConfirmDeleteAll = L"确定要删除所有信息吗？";
inline const std::wstring kSomeNotDeleted = L"部分信息无法删除。";
inline const std::wstring kFileNotFound = L"无法打开，未找到该文件！";
// Shown under the caption kNoAssociationCaption.
inline const std::wstring kNoAssociation = L"无法打开，请安装相关软件！";
inline const std::wstring kNoAssociationCaption = L"无关联";

}  // namespace krv::test
