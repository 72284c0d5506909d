#include "ui/WebBrowser.h"

#include "ui/Application.h"
#include "ui/Error.h"

#include <exdispid.h>
#include <mshtmdid.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace ui {

namespace {

struct BstrFree {
    void operator()(BSTR text) const noexcept { SysFreeString(text); }
};
using Bstr = std::unique_ptr<OLECHAR, BstrFree>;

// What a page may load and run: its pictures (the background included) and styles load; no
// script, ActiveX control, Java applet or behaviour runs or is downloaded.
constexpr LONG kDownloadControl = DLCTL_DLIMAGES | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA |
                                  DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS |
                                  DLCTL_NO_BEHAVIORS;

RECT ToRect(const Bounds& bounds) noexcept {
    return {bounds.left, bounds.top, bounds.left + std::max(0, bounds.width),
            bounds.top + std::max(0, bounds.height)};
}

}  // namespace

// The control's one partner: client site, in-place site, in-place frame and event sink. It is
// reference counted by the control as much as by the host, so it may outlive the host; the host
// detaches it when it goes and late calls then find no host.
class WebBrowser::Site final : public IOleClientSite,
                               public IOleInPlaceSite,
                               public IOleInPlaceFrame,
                               public IDispatch {
  public:
    explicit Site(WebBrowser& host) : host_(&host) {}
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    void Detach() noexcept { host_ = nullptr; }
    IOleClientSite* ClientSite() noexcept { return this; }
    IDispatch* Sink() noexcept { return this; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
            *object = static_cast<IOleClientSite*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
            *object = static_cast<IOleInPlaceSite*>(this);
        } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
            *object = static_cast<IOleInPlaceFrame*>(this);
        } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
            *object = static_cast<IDispatch*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) {
            // The last reference owns the object, as COM objects own themselves.
            std::unique_ptr<Site> self(this);
        }
        return left;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker != nullptr) {
            *moniker = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
        if (container != nullptr) {
            *container = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, shared by the in-place site and the frame
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        if (window == nullptr) {
            return E_POINTER;
        }
        *window = host_ != nullptr ? host_->container_ : nullptr;
        return host_ != nullptr ? S_OK : E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override {
        return host_ != nullptr ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO frameInfo) override {
        if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
            frameInfo == nullptr) {
            return E_POINTER;
        }
        *doc = nullptr;
        if (host_ == nullptr) {
            *frame = nullptr;
            return E_UNEXPECTED;
        }
        *frame = this;
        AddRef();
        *position = ToRect(host_->GetBounds());
        *clip = *position;
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = GetAncestor(host_->container_, GA_ROOT);
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    // The host decides where the control lies; a request of the control's own gets the host's
    // bounds back.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override {
        return host_ != nullptr ? host_->ApplyBounds(host_->GetBounds()) : E_UNEXPECTED;
    }

    // IOleInPlaceUIWindow and IOleInPlaceFrame: no menus, tool space or status bar to share.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDispatch: the DWebBrowserEvents2 sink, and the client site's ambient properties, which the
    // control reads through this interface as property gets. Message pages come from outside and
    // are shown from local files, where the control would run their scripts with the local
    // machine's rights: the one property answered is the download control
    // (DISPID_AMBIENT_DLCONTROL, kDownloadControl), so that pages load pictures and styles and
    // run no active content. Every other member is unknown; the control keeps its defaults.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        if (member == DISPID_AMBIENT_DLCONTROL) {
            return GetDownloadControl(flags, result);
        }
        if (member != DISPID_DOCUMENTCOMPLETE) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (host_ != nullptr) {
            host_->RaiseDocumentComplete();
        }
        return S_OK;
    }

  private:
    ~Site() = default;
    friend std::default_delete<Site>;

    // The ambient property is read-only: only a property get with somewhere to put the value.
    static HRESULT GetDownloadControl(WORD flags, VARIANT* result) noexcept {
        if ((flags & DISPATCH_PROPERTYGET) == 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (result == nullptr) {
            return E_POINTER;
        }
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = kDownloadControl;
        return S_OK;
    }

    ULONG references_ = 1;
    WebBrowser* host_;
};

WebBrowser::WebBrowser() = default;

WebBrowser::~WebBrowser() {
    TearDown();
}

void WebBrowser::Create(Control& parent) {
    RequireCreatable(parent);
    try {
        CreateObject(parent.Handle());
        HWND window = nullptr;
        ThrowIfFailed(inPlaceObject_->GetWindow(&window), "Finding the web browser's window");
        // The page is for reading: Tab passes the browser by, and never gets caught among the
        // page's links.
        ::SetWindowLongPtrW(window, GWL_STYLE,
                            ::GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR{WS_TABSTOP});
        AttachNative(window, parent);
    } catch (...) {
        TearDown();
        throw;
    }
}

void WebBrowser::CreateObject(HWND container) {
    container_ = container;
    site_ = ComPtr<Site>::Attach(std::make_unique<Site>(*this).release());
    ThrowIfFailed(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(browser_.Put())),
                  "Creating the web browser");
    ThrowIfFailed(browser_.As(oleObject_), "Creating the web browser");
    ThrowIfFailed(oleObject_->SetClientSite(site_->ClientSite()), "Setting the web browser's site");

    ComPtr<IConnectionPointContainer> points;
    ThrowIfFailed(browser_.As(points), "Connecting to the web browser's events");
    ThrowIfFailed(points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.Put()),
                  "Connecting to the web browser's events");
    ThrowIfFailed(events_->Advise(site_->Sink(), &eventsCookie_),
                  "Connecting to the web browser's events");

    const RECT position = ToRect(GetBounds());
    ThrowIfFailed(oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_->ClientSite(), 0,
                                     container_, &position),
                  "Activating the web browser");
    ThrowIfFailed(oleObject_.As(inPlaceObject_), "Activating the web browser");
    ThrowIfFailed(browser_.As(activeObject_), "Activating the web browser");
}

HRESULT WebBrowser::ApplyBounds(const Bounds& bounds) {
    const RECT position = ToRect(bounds);
    return inPlaceObject_ ? inPlaceObject_->SetObjectRects(&position, &position) : S_OK;
}

void WebBrowser::PlaceWindow(const Bounds& bounds) {
    ThrowIfFailed(ApplyBounds(bounds), "Moving the web browser");
}

void WebBrowser::RaiseDocumentComplete() noexcept {
    try {
        if (onDocumentComplete) {
            onDocumentComplete();
        }
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void WebBrowser::TearDown() noexcept {
    // The window is the control's own: the control destroys it.
    DetachNative();
    // Each step is taken whatever the one before it returned: the control must let go of the
    // site even when it refuses part of the farewell, and there is no one left to tell.
    if (inPlaceObject_) {
        inPlaceObject_->InPlaceDeactivate();
    }
    if (events_ && eventsCookie_ != 0) {
        events_->Unadvise(eventsCookie_);
        eventsCookie_ = 0;
    }
    if (oleObject_) {
        oleObject_->Close(OLECLOSE_NOSAVE);
        oleObject_->SetClientSite(nullptr);
    }
    activeObject_.Reset();
    inPlaceObject_.Reset();
    events_.Reset();
    oleObject_.Reset();
    browser_.Reset();
    if (site_) {
        site_->Detach();
    }
    site_.Reset();
    container_ = nullptr;
}

void WebBrowser::Navigate(std::wstring_view url) {
    RequireWindow();
    if (url.size() > UINT_MAX) {
        ThrowIfFailed(E_INVALIDARG, "Navigate");
    }
    Bstr address(SysAllocStringLen(url.data(), static_cast<UINT>(url.size())));
    if (!address) {
        ThrowIfFailed(E_OUTOFMEMORY, "Navigate");
    }
    VARIANT flags{}, targetFrame{}, postData{}, headers{};
    ThrowIfFailed(browser_->Navigate(address.get(), &flags, &targetFrame, &postData, &headers),
                  "Navigate");
}

void WebBrowser::Stop() {
    RequireWindow();
    ThrowIfFailed(browser_->Stop(), "Stop");
}

bool WebBrowser::PreTranslateMessage(MSG& message) {
    return message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && activeObject_ &&
           activeObject_->TranslateAccelerator(&message) == S_OK;
}

IDispatch* WebBrowser::EventSink() const noexcept {
    return site_->Sink();
}

IUnknown* WebBrowser::Object() const noexcept {
    return browser_.Get();
}

}  // namespace ui
