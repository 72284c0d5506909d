#include "history_window/PreviewBrowser.h"

#include "base/win32/WideText.h"

void PreviewBrowser::NavigatePage(const std::string& pagePath) {
    Navigate(base::win32::Widen(pagePath));
}
