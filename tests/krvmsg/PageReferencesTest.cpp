// The message's page as the archive keeps it: hostile pages, each kind of reference that a browser
// loads by itself in each spelling that names another computer, come out naming nothing outside
// their folder; the page's own files and data pictures stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "message_store/HtmlTokenizer.h"
#include "tests/support/GbkText.h"
#include "tools/krvmsg/archive/PageReferences.h"
#include "tools/krvmsg/archive/ReferenceTargets.h"

namespace {

using krvmsg::archive::IsOwnReference;
using krvmsg::archive::KeepOwnReferences;
using krvmsg::archive::OpensAFile;

struct ReferenceKind {
    const char* name;
    std::string page;  // "{}" stands for the address
    bool keepsOwn;     // the page comes out unchanged when the address is the page's own picture
    friend void PrintTo(const ReferenceKind& k, std::ostream* os) { *os << k.name; }
};

struct AddressForm {
    const char* name;
    std::string address;  // every hostile one names the host "evil"
    friend void PrintTo(const AddressForm& f, std::ostream* os) { *os << f.name; }
};

// The page with every "{}" replaced by address.
std::string Fill(std::string page, const std::string& address) {
    for (std::size_t at; (at = page.find("{}")) != std::string::npos;) {
        page.replace(at, 2, address);
    }
    return page;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
}

// What of the page, read as the browser reads it, mentions the host "evil" where the browser could
// take it for an address: an attribute's value (character references undone), a comment (which
// Internet Explorer may read as markup), the content of a raw-text element that holds a "<" (which
// an SVG or MathML element around it makes the browser read as markup) or of a style sheet. Text
// is only shown.
std::vector<std::string> AddressesToEvil(const std::string& page) {
    std::vector<std::string> found;
    krv::HtmlTokenizer tokenizer(page);
    krv::HtmlToken token;
    while (tokenizer.Next(token)) {
        std::vector<std::string> read;
        switch (token.kind) {
            case krv::HtmlToken::Kind::StartTag:
                for (const krv::HtmlAttribute& attribute : token.attributes) {
                    krv::AppendDecoded(attribute.value, read.emplace_back());
                }
                break;
            case krv::HtmlToken::Kind::Comment:
                krv::AppendDecoded(token.raw, read.emplace_back());
                break;
            case krv::HtmlToken::Kind::ElementText:
                if (krv::NameIs(token.name, "style") ||
                    token.raw.find('<') != std::string_view::npos) {
                    krv::AppendDecoded(token.raw, read.emplace_back());
                }
                break;
            default:
                break;
        }
        for (const std::string& text : read) {
            if (Lower(text).find("evil") != std::string::npos) {
                found.push_back(text);
            }
        }
    }
    return found;
}

const ReferenceKind kKinds[] = {
    {"ImgSrc", "<p>text</p><img src=\"{}\" alt=\"a\">", true},
    {"ImgSrcUnquoted", "<img src={} alt=a>", true},
    {"ImgSrcSingleQuoted", "<img src='{}'>", true},
    {"ImgSrcset", "<img srcset=\"{} 1x, msgpic2.jpg 2x\" src=\"msgpic2.jpg\">", true},
    {"PictureSource", "<picture><source srcset=\"{}\"><img src=\"msgpic1.jpg\"></picture>", true},
    {"Stylesheet", "<link rel=\"stylesheet\" href=\"{}\">", true},
    {"Icon", "<link rel=icon href=\"{}\">", true},
    {"BodyBackground", "<body background=\"{}\">x</body>", true},
    {"TableBackground", "<table background=\"{}\"><tr><td background=\"{}\">x</td></tr></table>",
     true},
    {"VideoPosterAndSource", "<video poster=\"{}\" src=\"{}\"></video>", true},
    {"Audio", "<audio src=\"{}\"></audio>", true},
    {"MediaSourceAndTrack", "<video><source src=\"{}\"><track src=\"{}\"></video>", true},
    {"ObjectData", "<object data=\"{}\"></object>", true},
    {"ObjectCodebase", "<object classid=\"clsid:1\" codebase=\"{}\"></object>", false},
    {"PluginParam", "<object><param name=\"Movie\" value=\"{}\"></object>", true},
    {"Embed", "<embed src=\"{}\">", true},
    {"Iframe", "<iframe src=\"{}\"></iframe>", false},
    {"IframeSrcdoc", "<iframe srcdoc=\"&lt;img src=&quot;{}&quot;&gt;\"></iframe>", false},
    {"Frame", "<frameset><frame src=\"{}\"></frameset>", true},
    {"InputImage", "<input type=\"image\" src=\"{}\">", true},
    {"Script", "<script src=\"{}\"></script>", true},
    {"ImgLowsrcDynsrc", "<img lowsrc=\"{}\" dynsrc=\"{}\">", true},
    {"Manifest", "<html manifest=\"{}\"><p>x</p></html>", true},
    {"StyleAttribute", "<div style=\"background:url({})\">x</div>", true},
    {"StyleAttributeQuoted", "<div style=\"background-image: url('{}')\">x</div>", true},
    {"StyleAttributeEscapedFunction", "<div style=\"background:u\\72l({})\">x</div>", true},
    {"StyleElement", "<style>body{background:url(\"{}\")}</style>", true},
    {"StyleImport", "<style>@import \"{}\";</style>", true},
    {"StyleImportUrl", "<style>@IMPORT url({});</style>", true},
    {"StyleImageSet", "<style>p{background-image:-webkit-image-set(\"{}\" 1x)}</style>", true},
    {"StyleFontFace", "<style>@font-face{font-family:f;src:url({}) format('woff')}</style>", true},
    {"StyleEscapedFunction", "<style>p{background:\\75 rl({})}</style>", true},
    {"Base", "<base href=\"{}\"><img src=\"msgpic1.jpg\">", true},
    {"MetaRefresh", "<meta http-equiv=\"Refresh\" content=\"0; url={}\">", false},
    {"SvgImageHref", "<svg><image href=\"{}\"/></svg>", true},
    {"SvgImageXlinkHref", "<svg><image xlink:href=\"{}\" width=\"9\"/></svg>", true},
    {"SvgUse", "<svg><use href=\"{}\"/></svg>", true},
    {"SvgFilter", "<svg><rect filter=\"url({})\"/></svg>", true},
    {"SvgStyle", "<svg><style>@import url({});</style></svg>", true},
    {"SvgAnimation", "<svg><image><set attributeName=\"href\" to=\"{}\"/></image></svg>", false},
    {"SvgTitleWithATag", "<svg><title><img src=\"{}\"></title></svg>", false},
    {"MathStyleWithATag", "<math><style><img src=\"{}\"></style></math>", false},
    {"ConditionalComment", "<!--[if IE]><img src=\"{}\"><![endif]-->", false},
    {"RevealedConditionalComment", "<![if !IE]><img src=\"{}\"><![endif]>", false},
    {"Ping", "<a href=\"msgpic1.jpg\" ping=\"{}\">x</a>", true},
    {"XmlBase", "<svg xml:base=\"{}\"><image href=\"msgpic1.jpg\"/></svg>", true},
};

const AddressForm kHostileForms[] = {
    {"FileHost", "file://evil/share/x.png"},
    {"Unc", "\\\\evil\\share\\x.png"},
    {"SchemeRelative", "//evil/share/x.png"},
    {"MixedSlashes", "/\\evil/share/x.png"},
    {"Http", "http://evil/x.png"},
    {"MixedCase", "FiLe://EviL/share/x.png"},
    {"EntityScheme", "&#102;ile://evil/share/x.png"},
    {"EntitySlashes", "&#x2F;&#x2f;evil/share/x.png"},
    {"EntityHost", "file://&#101;vil/share/x.png"},
    {"Padded", " \t FILE://evil/share/x.png \n"},
    {"TabInside", "fi&#9;le://evil/share/x.png"},
    {"StyleEscapes", "\\000066ile://evil/share/x.png"},
    {"DataSvg", "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'><image href='evil'/>"},
    {"DataHtml", "data:text/html,evil"},
};

class PageReferencesTest : public ::testing::TestWithParam<std::tuple<ReferenceKind, AddressForm>> {
};

TEST_P(PageReferencesTest, TheArchivedPageNamesNothingOutsideItsFolder) {
    const auto& [kind, form] = GetParam();
    const std::string page = "<p>kept</p>" + Fill(kind.page, form.address);

    const std::string archived = KeepOwnReferences(page);

    EXPECT_EQ(AddressesToEvil(page).empty(), false) << page;
    EXPECT_EQ(AddressesToEvil(archived), std::vector<std::string>()) << archived;
    EXPECT_EQ(archived.rfind("<p>kept</p>", 0), 0u) << archived;
}

INSTANTIATE_TEST_SUITE_P(Archive, PageReferencesTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds),
                                            ::testing::ValuesIn(kHostileForms)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

class OwnReferenceTest : public ::testing::TestWithParam<ReferenceKind> {};

// The page set beside the page and data pictures stay as they were, byte for byte.
TEST_P(OwnReferenceTest, StaysAsItIs) {
    for (const std::string own :
         {"msgpic1.jpg", "MSGBG.GIF", "msgpic12.jpg", "data:image/png;base64,iVBORw0KGgo="}) {
        const std::string page = Fill(GetParam().page, own);
        EXPECT_EQ(KeepOwnReferences(page), page) << own;
    }
}

INSTANTIATE_TEST_SUITE_P(Archive, OwnReferenceTest, ::testing::ValuesIn([] {
                             std::vector<ReferenceKind> kinds;
                             std::copy_if(std::begin(kKinds), std::end(kKinds),
                                          std::back_inserter(kinds),
                                          [](const ReferenceKind& k) { return k.keepsOwn; });
                             return kinds;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

struct RewriteCase {
    const char* name;
    std::string page;
    std::string archived;
    friend void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }
};

class PageRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(PageRewriteTest, RemovesOnlyWhatLeavesTheFolder) {
    EXPECT_EQ(KeepOwnReferences(GetParam().page), GetParam().archived);
}

INSTANTIATE_TEST_SUITE_P(
    Archive, PageRewriteTest,
    ::testing::Values(
        RewriteCase{"RemovedAttributeLeavesTheOthers",
                    "<img src=\"http://evil/x\" alt=\"a\" width=3>", "<img  alt=\"a\" width=3>"},
        RewriteCase{"SrcsetKeepsItsOwnCandidates",
                    "<img srcset=\"http://evil/a.png 1x, msgpic1.jpg 2x,msgpic2.jpg 3x\">",
                    "<img srcset=\"msgpic1.jpg 2x, msgpic2.jpg 3x\">"},
        RewriteCase{"StyleKeepsTheRestOfItsDeclarations",
                    "<p style=\"color:red;background:url(//evil/x) no-repeat\">x</p>",
                    "<p style=\"color:red;background:none no-repeat\">x</p>"},
        RewriteCase{"StyleWithReferencesIsWrittenBackEscaped",
                    "<p style='font-family:&quot;a&amp;b&quot;;background:url(//evil/x)'>",
                    "<p style=\"font-family:&quot;a&amp;b&quot;;background:none\">"},
        RewriteCase{"LinkToTheWebStays", "<a href=\"http://news.example.com/\">n</a>",
                    "<a href=\"http://news.example.com/\">n</a>"},
        RewriteCase{"LinkToAShareIsRemoved",
                    "<a href=\"\\\\evil\\share\">s</a><a href=\"FILE://evil/s\">t</a>",
                    "<a >s</a><a >t</a>"},
        RewriteCase{"LinkThroughReferencesTheTokenizerDoesNotKnow",
                    "<a href=\"file&colon;//evil/s\">s</a><a href=\"&sol;&sol;evil/s\">t</a>"
                    "<a href=\"http://x/?a=1&b=2\">u</a>",
                    "<a >s</a><a >t</a><a href=\"http://x/?a=1&b=2\">u</a>"},
        RewriteCase{"StyleThroughReferencesTheTokenizerDoesNotKnow",
                    "<p style=\"background:url&lpar;http://evil/x&rpar;\" title=\"a&amp;b\">",
                    "<p  title=\"a&amp;b\">"},
        RewriteCase{"SvgStyleThroughCharacterReferences",
                    "<svg><style>p{background:&#117;rl(http://evil/x)}</style></svg>",
                    "<svg><style></style></svg>"},
        RewriteCase{"LinkToALocalFileIsRemoved", "<a href=\"file:///c:/x.htm\">s</a>", "<a >s</a>"},
        RewriteCase{"RefreshIsRemoved",
                    "<meta http-equiv=refresh content=\"0; url=http://evil/\" name=x>",
                    "<meta   name=x>"},
        RewriteCase{"StyleSheetWithoutReferencesStays",
                    "<style>p{color:red;content:\"url(x)\"}</style>",
                    "<style>p{color:red;content:\"url(x)\"}</style>"},
        RewriteCase{"LessThanInAStyleSheetOpensNoTag", "<style>p:after{content:\"<b>\"}</style>",
                    "<style>p:after{content:\"\\3c b>\"}</style>"},
        RewriteCase{"LessThanInATitleOpensNoTag", "<title>a<b>c</title>",
                    "<title>a&lt;b>c</title>"},
        RewriteCase{"CommentStays", "<!-- src=\"http://x/\" --><p>x</p>",
                    "<!-- src=\"http://x/\" --><p>x</p>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trail byte that reads as a quote or ">" hides nothing: the GBK page is read by characters.
TEST(PageReferences, ReadsTheGbkPageByCharacters) {
    const std::string title = krv::test::Gbk("新闻");
    const std::string page = "<p title=\"" + title + "\" style=\"x:url(" + title +
                             ")\">\x81\x3e<img src=\"http://evil/\"></p>";

    const std::string archived = KeepOwnReferences(page);

    EXPECT_EQ(archived.find("evil"), std::string::npos) << archived;
    EXPECT_NE(archived.find("title=\"" + title + "\""), std::string::npos) << archived;
}

struct TargetCase {
    std::string url;
    bool own;
    bool opensAFile;
    friend void PrintTo(const TargetCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.url);
    }
};

class ReferenceTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ReferenceTargetTest, TellsOwnFilesAndFilesElsewhere) {
    EXPECT_EQ(IsOwnReference(GetParam().url), GetParam().own);
    EXPECT_EQ(OpensAFile(GetParam().url), GetParam().opensAFile);
}

INSTANTIATE_TEST_SUITE_P(
    Archive, ReferenceTargetTest,
    ::testing::Values(
        TargetCase{"krvmsg.htm", true, false}, TargetCase{" msgbg.gif\t", true, false},
        TargetCase{"msgpic3.jpg", true, false}, TargetCase{"msgpic0.jpg", false, false},
        TargetCase{"msgpic.jpg", false, false}, TargetCase{"msgpic1.jpg?x", false, false},
        TargetCase{"./msgpic1.jpg", false, false}, TargetCase{"msgpic1.jpg/../../x", false, false},
        TargetCase{"msg\npic1.jpg", true, false},
        TargetCase{"DATA:image/gif;base64,R0lGOD", true, false},
        TargetCase{"data: image/SVG+XML ;utf8,<svg/>", false, false},
        TargetCase{"data:text/html,x", false, false}, TargetCase{"", false, false},
        TargetCase{"http://host/", false, false}, TargetCase{"file:///c:/x", false, true},
        TargetCase{"\\/host/x", false, true}, TargetCase{"\t//host", false, true},
        TargetCase{"/x", false, false}),
    [](const auto& info) { return "Url" + std::to_string(info.index); });

}  // namespace
