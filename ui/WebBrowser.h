// The system's web browser control (CLSID_WebBrowser) as a control of a form: one site object
// serves as its client site, in-place site and frame and as the sink of its DWebBrowserEvents2,
// and the host tears the control down in OLE order when it goes. The control's own window
// (created by the control when it is activated in place) is laid out and moved like any other
// control's, through the control's in-place object. Pages load their pictures and styles but
// run no script or active content (see the site's ambient download-control property).
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <ocidl.h>
#include <ole2.h>

#include <functional>
#include <string_view>

#include "ui/ComPtr.h"
#include "ui/NativeControl.h"

namespace ui {

class WebBrowser : public NativeControl {
  public:
    // Out of line, where the site is a complete type.
    WebBrowser();
    ~WebBrowser() override;

    // Creates the control and activates it in place as a child of parent at the control's
    // bounds. COM must be initialised on this thread as a single-threaded apartment. Raises
    // ui::Error when the control cannot be created.
    void Create(Control& parent);

    // Starts loading url; the page arrives later, as messages of this thread. Flags, target
    // frame, post data and headers stay empty. A failing call raises ui::Error, as does a
    // failing Stop.
    void Navigate(std::wstring_view url);
    // Cancels a navigation or download still in progress.
    void Stop();

    // Offers the keys typed into the page to the control, so that they work inside the page as
    // in any hosted browser.
    bool PreTranslateMessage(MSG& message) override;

    // Raised on the thread's message loop for every document-complete notification of the
    // control, whichever document or frame it names. An exception that escapes it goes to the
    // application's default error report, never into the control.
    std::function<void()> onDocumentComplete;

    // The sink that the control's events arrive at, as the control sees it.
    IDispatch* EventSink() const noexcept;
    // The hosted control itself (borrowed, not AddRef'ed), for asking it through its own OLE
    // interfaces what it holds, such as its client site.
    IUnknown* Object() const noexcept;

  protected:
    // The control moves its window itself when it is told its new place.
    void PlaceWindow(const Bounds& bounds) override;

  private:
    class Site;

    void CreateObject(HWND container);
    HRESULT ApplyBounds(const Bounds& bounds);
    void RaiseDocumentComplete() noexcept;
    void TearDown() noexcept;

    // The parent's window, in which the control is active in place.
    HWND container_ = nullptr;
    ComPtr<Site> site_;
    ComPtr<IWebBrowser2> browser_;
    ComPtr<IOleObject> oleObject_;
    ComPtr<IOleInPlaceObject> inPlaceObject_;
    ComPtr<IOleInPlaceActiveObject> activeObject_;
    ComPtr<IConnectionPoint> events_;
    DWORD eventsCookie_ = 0;
};

}  // namespace ui
