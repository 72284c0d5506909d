#include "ui/WebBrowser.h"

#include "UiTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "ui/Application.h"
#include "ui/Error.h"
#include "ui/Handle.h"
#include "ui/Panel.h"

#include <exdispid.h>
#include <gtest/gtest.h>
#include <idispids.h>
#include <mshtmdid.h>
#include <olectl.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where a child window lies, in its parent's client coordinates.
RECT BoundsInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void ExpectRect(const RECT& actual, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(actual.left, left);
    EXPECT_EQ(actual.top, top);
    EXPECT_EQ(actual.right, right);
    EXPECT_EQ(actual.bottom, bottom);
}

// Delivers a notification to the sink the way the control does: arguments in reverse order.
HRESULT Notify(IDispatch* sink, DISPID member) {
    VARIANT url{};
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(L"file:///C:/page.htm");
    VARIANT urlReference{};
    urlReference.vt = VT_BYREF | VT_VARIANT;
    urlReference.pvarVal = &url;
    VARIANT document{};
    document.vt = VT_DISPATCH;
    document.pdispVal = nullptr;
    VARIANT arguments[] = {urlReference, document};
    DISPPARAMS parameters{arguments, nullptr, 2, 0};
    HRESULT result = sink->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                  &parameters, nullptr, nullptr, nullptr);
    VariantClear(&url);
    return result;
}

// Reads the download-control ambient property the way the page's engine does: a property get
// without arguments.
HRESULT GetDownloadControl(IDispatch* site, WORD flags, VARIANT* result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return site->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, LOCALE_USER_DEFAULT, flags, &none,
                        result, nullptr, nullptr);
}

// Lets the control do what it has queued, as the program's message loop would.
void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The browser sits in a white panel of a form, as the preview does.
class WebBrowserTest : public testing::Test {
  protected:
    WebBrowserTest()
        : form_([this](krv::test::HostForm& host) {
              panel_.SetBounds({0, 0, 503, 147});
              panel_.SetBevel(ui::Bevel::Lowered);
              panel_.SetColor(ui::PanelColor::White);
              panel_.Create(host);
          }) {
        form_.SetClientSize(600, 400);
        form_.Create();
    }

    ui::WebBrowser& Browser() {
        if (!browser_) {
            browser_.emplace();
            browser_->SetBounds({112, 15, 258, 123});
            browser_->Create(panel_);
        }
        return *browser_;
    }

    ui::OleInitialization ole_;
    ui::Application application_;
    ui::Panel panel_;
    krv::test::HostForm form_;
    std::optional<ui::WebBrowser> browser_;
};

TEST_F(WebBrowserTest, CreatesItsOwnWindowInsideTheParentAtItsBounds) {
    HWND control = Browser().Handle();
    ASSERT_TRUE(IsWindow(control));
    EXPECT_EQ(GetParent(control), panel_.Handle());
    ExpectRect(BoundsInParent(control), 112, 15, 370, 138);
}

TEST_F(WebBrowserTest, WindowRegionClipsTheControl) {
    HWND control = Browser().Handle();
    ui::UniqueRegion region(CreateRectRgn(2, 2, 256, 121));
    ASSERT_TRUE(region);
    ASSERT_NE(SetWindowRgn(control, region.Get(), TRUE), 0);
    (void)region.Release();  // the window owns the region now
    RECT box{};
    EXPECT_EQ(GetWindowRgnBox(control, &box), SIMPLEREGION);
    ExpectRect(box, 2, 2, 256, 121);
}

struct MoveCase {
    const char* name;
    int left;
    int top;
};

void PrintTo(const MoveCase& to, std::ostream* out) {
    *out << to.left << ", " << to.top;
}

class WebBrowserMoveTest : public WebBrowserTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(WebBrowserMoveTest, MovesTheControlsOwnWindow) {
    const MoveCase& to = GetParam();
    Browser().SetBounds({to.left, to.top, 258, 123});
    EXPECT_EQ(Browser().Left(), to.left);
    EXPECT_EQ(Browser().Top(), to.top);
    EXPECT_EQ(Browser().Width(), 258);
    EXPECT_EQ(Browser().Height(), 123);
    ExpectRect(BoundsInParent(Browser().Handle()), to.left, to.top, to.left + 258, to.top + 123);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebBrowserMoveTest,
                         testing::Values(MoveCase{"Centred", 122, 12}, MoveCase{"Origin", 0, 0},
                                         MoveCase{"LeftOfTheParent", -3, 12},
                                         MoveCase{"PastTheParentsEdge", 400, 300}),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             return info.param.name;
                         });

// Aligned, the control is laid out with its parent as any other control is.
TEST_F(WebBrowserTest, AlignedControlFollowsItsParentsLayout) {
    Browser().SetAlign(ui::Align::Client);
    ExpectRect(BoundsInParent(Browser().Handle()), 1, 1, 502, 146);

    panel_.SetBounds({0, 0, 300, 100});
    EXPECT_EQ(Browser().GetBounds(), (ui::Bounds{1, 1, 298, 98}));
    ExpectRect(BoundsInParent(Browser().Handle()), 1, 1, 299, 99);
}

TEST_F(WebBrowserTest, SetBoundsResizesTheControl) {
    Browser().SetBounds({10, 20, 300, 200});
    EXPECT_EQ(Browser().Width(), 300);
    EXPECT_EQ(Browser().Height(), 200);
    ExpectRect(BoundsInParent(Browser().Handle()), 10, 20, 310, 220);
}

// Listens to the control's events as a second sink beside the host's own, and keeps the
// address of each navigation that the control starts (BeforeNavigate2).
class NavigationRecorder : public IDispatch {
  public:
    NavigationRecorder(const NavigationRecorder&) = delete;
    NavigationRecorder& operator=(const NavigationRecorder&) = delete;

    explicit NavigationRecorder(IUnknown* control) {
        ui::ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(container.Put())), S_OK);
        if (container) {
            EXPECT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point_.Put()), S_OK);
        }
        if (point_) {
            EXPECT_EQ(point_->Advise(this, &cookie_), S_OK);
        }
    }
    ~NavigationRecorder() {
        if (cookie_ != 0) {
            point_->Unadvise(cookie_);
        }
    }

    const std::vector<std::wstring>& Addresses() const { return addresses_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The recorder lives on the test's stack and outlives its connection.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    // BeforeNavigate2's arguments arrive in reverse order: the address (a VARIANT by reference
    // holding a BSTR) is the second of seven, rgvarg[5].
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
        if (member == DISPID_BEFORENAVIGATE2 && parameters->cArgs == 7) {
            const VARIANT& address = parameters->rgvarg[5];
            if (address.vt == (VT_BYREF | VT_VARIANT) && address.pvarVal->vt == VT_BSTR) {
                addresses_.emplace_back(address.pvarVal->bstrVal,
                                        SysStringLen(address.pvarVal->bstrVal));
            } else {
                addresses_.emplace_back(L"<no address>");
            }
        }
        return S_OK;
    }

  private:
    ui::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    std::vector<std::wstring> addresses_;
};

// Each Navigate sends the control to exactly the address given, a Chinese file name included,
// and a Stop in between does not keep the next one from starting.
TEST_F(WebBrowserTest, NavigateSendsTheControlToEachPageGiven) {
    const krv::test::ScratchFolder folder;
    const std::wstring first = (folder.Path() / L"webbrowser-test.htm").wstring();
    const std::wstring second = (folder.Path() / L"webbrowser-页面.htm").wstring();
    for (const std::wstring& page : {first, second}) {
        std::ofstream(page.c_str()) << "<html><body>page</body></html>";
    }
    NavigationRecorder recorder(Browser().Object());

    EXPECT_NO_THROW(Browser().Navigate(first));
    EXPECT_NO_THROW(Browser().Stop());
    PumpMessages();
    EXPECT_NO_THROW(Browser().Navigate(second));
    PumpMessages();
    EXPECT_NO_THROW(Browser().Stop());

    EXPECT_EQ(recorder.Addresses(), (std::vector<std::wstring>{first, second}));
}

struct NotificationCase {
    const char* name;
    DISPID member;
    int raised;
};

void PrintTo(const NotificationCase& notification, std::ostream* out) {
    *out << notification.name;
}

class WebBrowserNotificationTest : public WebBrowserTest,
                                   public testing::WithParamInterface<NotificationCase> {};

TEST_P(WebBrowserNotificationTest, OnlyDocumentCompleteRaisesTheHandler) {
    int raised = 0;
    Browser().onDocumentComplete = [&raised] { ++raised; };
    IDispatch* sink = Browser().EventSink();
    ASSERT_NE(sink, nullptr);

    Notify(sink, GetParam().member);
    EXPECT_EQ(raised, GetParam().raised);
    Notify(sink, GetParam().member);
    EXPECT_EQ(raised, 2 * GetParam().raised);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebBrowserNotificationTest,
    testing::Values(NotificationCase{"DocumentComplete", DISPID_DOCUMENTCOMPLETE, 1},
                    NotificationCase{"NavigateError", DISPID_NAVIGATEERROR, 0},
                    NotificationCase{"NavigateComplete2", DISPID_NAVIGATECOMPLETE2, 0},
                    NotificationCase{"DownloadComplete", DISPID_DOWNLOADCOMPLETE, 0}),
    [](const testing::TestParamInfo<NotificationCase>& info) { return info.param.name; });

TEST_F(WebBrowserTest, SinkAnswersAsTheEventInterface) {
    IDispatch* sink = Browser().EventSink();
    ui::ComPtr<IDispatch> events;
    ASSERT_EQ(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(events.Put())),
              S_OK);
    int raised = 0;
    Browser().onDocumentComplete = [&raised] { ++raised; };
    Notify(events.Get(), DISPID_DOCUMENTCOMPLETE);
    EXPECT_EQ(raised, 1);
}

TEST_F(WebBrowserTest, DocumentCompleteWithoutHandlerDoesNothing) {
    EXPECT_EQ(Notify(Browser().EventSink(), DISPID_DOCUMENTCOMPLETE), S_OK);
}

TEST_F(WebBrowserTest, HandlerErrorGoesToTheApplicationsReportNotIntoTheControl) {
    std::wstring shown;
    int boxes = 0;
    const ui::MessageBoxOverride boxOverride(
        application_, [&](HWND, const std::wstring& text, const std::wstring&, UINT flags) {
            ++boxes;
            shown = text;
            EXPECT_EQ(flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
            return IDOK;
        });
    Browser().onDocumentComplete = [] { throw ui::Error("Cannot open file \"x\"."); };

    EXPECT_EQ(Notify(Browser().EventSink(), DISPID_DOCUMENTCOMPLETE), S_OK);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shown, L"Cannot open file \"x\".");
}

// The client site that the control holds, as the control sees it, asked for the interface
// through which the control reads its ambient properties. Empty when any step fails.
ui::ComPtr<IDispatch> AmbientProperties(ui::WebBrowser& browser) {
    ui::ComPtr<IOleObject> control;
    ui::ComPtr<IOleClientSite> site;
    ui::ComPtr<IDispatch> ambient;
    if (browser.Object() == nullptr ||
        FAILED(browser.Object()->QueryInterface(IID_PPV_ARGS(control.Put()))) ||
        FAILED(control->GetClientSite(site.Put())) || !site || FAILED(site.As(ambient))) {
        ambient.Reset();
    }
    return ambient;
}

TEST_F(WebBrowserTest, ClientSiteAllowsPicturesAndStylesButNoActiveContent) {
    const ui::ComPtr<IDispatch> ambient = AmbientProperties(Browser());
    ASSERT_TRUE(ambient);

    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(GetDownloadControl(ambient.Get(), DISPATCH_PROPERTYGET, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, DLCTL_DLIMAGES | DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA |
                               DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS |
                               DLCTL_NO_BEHAVIORS);
    VariantClear(&result);
}

// The property is read-only and is answered only where the value can go.
TEST_F(WebBrowserTest, DownloadControlIsAnsweredOnlyToAPropertyGetWithAResult) {
    const ui::ComPtr<IDispatch> ambient = AmbientProperties(Browser());
    ASSERT_TRUE(ambient);
    VARIANT result;
    VariantInit(&result);

    EXPECT_TRUE(FAILED(GetDownloadControl(ambient.Get(), DISPATCH_PROPERTYGET, nullptr)));
    EXPECT_EQ(GetDownloadControl(ambient.Get(), DISPATCH_PROPERTYPUT, &result),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(GetDownloadControl(ambient.Get(), DISPATCH_METHOD, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(WebBrowserTest, OtherAmbientPropertiesKeepTheControlsDefaults) {
    const ui::ComPtr<IDispatch> ambient = AmbientProperties(Browser());
    ASSERT_TRUE(ambient);
    for (const DISPID member : {DISPID_AMBIENT_USERAGENT, DISPID_AMBIENT_SILENT,
                                DISPID_AMBIENT_OFFLINEIFNOTCONNECTED, DISPID_AMBIENT_USERMODE}) {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(ambient->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                  &none, &result, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND)
            << member;
        EXPECT_EQ(result.vt, VT_EMPTY) << member;
    }
}

TEST_F(WebBrowserTest, DestroyingTheHostReleasesTheControl) {
    HWND first = Browser().Handle();
    ASSERT_TRUE(IsWindow(first));
    IDispatch* site = Browser().EventSink();
    site->AddRef();
    browser_.reset();
    PumpMessages();
    EXPECT_FALSE(IsWindow(first));
    // The last reference is the test's own: the control and its connection point let go.
    EXPECT_EQ(site->Release(), 0u);

    HWND second = Browser().Handle();
    EXPECT_TRUE(IsWindow(second));
    EXPECT_EQ(GetParent(second), panel_.Handle());
}

}  // namespace
