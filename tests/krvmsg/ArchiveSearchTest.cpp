// The archive's search: the data that krvmsg export writes, read by the search page's own script
// (run in Node.js as the page runs it), answers every query exactly as a plain search of the
// messages' texts does, also after an export that added, deleted and changed messages.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/Gbk.h"
#include "message_store/MessageWriter.h"
#include "platform/Platform.h"
#include "tests/krvmsg/ToolProcess.h"
#include "tests/support/GbkText.h"
#include "tests/support/ScratchFolder.h"
#include "tools/krvmsg/archive/ArchiveFolder.h"
#include "tools/krvmsg/archive/ExportHistory.h"
#include "tools/krvmsg/archive/SearchIndex.h"
#include "tools/krvmsg/archive/SearchPage.h"

namespace {

namespace fs = std::filesystem;
using namespace krvmsg::archive;
using krv::test::Gbk;

// A query for the script's command line: a JSON string.
std::string JsonString(std::string_view utf8) {
    std::string json = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            json.append({'\\', c});
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            json.append(escape);
        } else {
            json.push_back(c);
        }
    }
    return json + "\"";
}

struct Answer {
    std::string count;
    std::vector<std::string> folders;  // in the order shown
};

struct ScriptRun {
    int status;  // the script's exit status; 124 when it ran out of time
    std::string out;
};

// Runs the search page's script over the archive in root for each query (UTF-8), for at most a
// minute.
ScriptRun RunSearchScript(const fs::path& root, const std::vector<std::string>& queries) {
    const fs::path input = root / "queries.txt";
    std::ofstream(input, std::ios::binary) << [&] {
        std::string lines;
        for (const std::string& query : queries) {
            lines += JsonString(query) + "\n";
        }
        return lines;
    }();
    const fs::path script = root / "search.js";
    std::ofstream(script, std::ios::binary) << SearchScript();
    const std::string command = "timeout 60 " + std::string(NODE_PATH) + " " SEARCH_QUERY_JS " '" +
                                script.string() + "' '" + root.string() + "' < '" + input.string() +
                                "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ScriptRun run{0, {}};
    char piece[4096];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, pipe)) > 0;) {
        run.out.append(piece, got);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The answers of the search page's script to each query (UTF-8) over the archive in root.
std::vector<Answer> Ask(const fs::path& root, const std::vector<std::string>& queries) {
    const ScriptRun run = RunSearchScript(root, queries);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string& out = run.out;
    std::vector<Answer> answers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        Answer answer;
        words >> answer.count;
        for (std::string folder; words >> folder;) {
            answer.folders.push_back(folder);
        }
        answers.push_back(answer);
    }
    EXPECT_EQ(answers.size(), queries.size()) << out;
    return answers;
}

// What a plain search finds: the entries (newest first) whose text holds the query.
Answer Expected(const std::vector<SearchEntry>& entries, const std::vector<std::string>& texts,
                const std::string& queryUtf8) {
    Answer answer;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (base::FindText(texts[i], Gbk(queryUtf8), true) != std::string_view::npos) {
            answer.folders.push_back(entries[i].folder);
        }
    }
    answer.count = std::to_string(answer.folders.size());
    return answer;
}

// What stands between the quotes of a literal holds no quote, no markup and no line break, and
// every backslash in it starts an escape of a character.
void ExpectSafeInsideQuotes(std::string_view inside, const std::string& of) {
    for (std::size_t at = 0; at < inside.size(); ++at) {
        const auto byte = static_cast<unsigned char>(inside[at]);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F && byte != '"' && byte != '<' && byte != '>')
            << of << " at " << at;
        if (byte >= 0x80) {
            ++at;  // a Chinese character's pair, whose trail byte may look like anything
        } else if (byte == '\\') {
            EXPECT_EQ(inside.compare(at, 2, "\\u"), 0) << of;
        }
    }
}

// Whatever a text holds, its literal ends only at its last quote, holds no markup and no line
// break, and every backslash in it starts an escape of a character.
TEST(SearchLiteral, CannotEndItsStringOrItsScript) {
    for (const std::string& text :
         {std::string("\"); alert(1); \""), std::string("\\\"\\"), std::string("</script><script>"),
          std::string("a\nb\rc\td\x01\x7f"), std::string("\x81\"") + "x", std::string("\x81\x5c\""),
          std::string("\xff\x80\xfe"), Gbk("引号“”与反斜杠乗")}) {
        const std::string literal = JsLiteralFromGbk(text);
        ASSERT_GE(literal.size(), 2u);
        EXPECT_EQ(literal.front(), '"');
        EXPECT_EQ(literal.back(), '"');
        ExpectSafeInsideQuotes(std::string_view(literal).substr(1, literal.size() - 2), text);
    }
}

class SearchDataTest : public ::testing::Test {
  protected:
    // Writes the search data of the texts (GBK), the first the newest, with the grams of the
    // texts held in gramBudget bytes and index files in parts of partCharacters.
    void Write(const std::vector<std::string>& texts, std::size_t gramBudget = kSearchGramBudget,
               std::size_t partCharacters = kSearchPartCharacters) {
        texts_ = texts;
        entries_.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            entries_.push_back({"m" + std::to_string(i), "c", "d", "t", texts[i]});
        }
        for (const char* folder : {kSearchIndexFolder, kSearchTextFolder}) {
            fs::create_directories(root_ / folder);
        }
        const auto write = [&](const std::string& name, std::string_view bytes) {
            std::ofstream(root_ / name, std::ios::binary) << bytes;
        };
        {
            SearchIndexWriter index(entries_.size(), root_ / kSearchFolder / "postings-",
                                    gramBudget, partCharacters);
            // Oldest first, as the threads that read the messages may give them.
            for (std::size_t rank = entries_.size(); rank-- > 0;) {
                const std::vector<SearchBlock> blocks = SearchBlocks(entries_[rank].text);
                for (std::size_t n = 0; n < blocks.size(); ++n) {
                    write(SearchTextFileName(entries_.size(), rank, n),
                          SearchTextFile(entries_.size(), rank, n, blocks[n], entries_[rank]));
                }
                index.Add(rank, entries_[rank].text, blocks);
            }
            index.Write(write);
        }
        // The grams that waited in files are gone with the writer.
        for (const auto& entry : fs::directory_iterator(root_ / kSearchFolder)) {
            EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
        }
    }

    void ExpectAnswers(const std::vector<std::string>& queries) {
        const std::vector<Answer> answers = Ask(root_, queries);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const Answer expected = Expected(entries_, texts_, queries[i]);
            EXPECT_EQ(answers[i].count, expected.count) << queries[i];
            EXPECT_EQ(answers[i].folders, expected.folders) << queries[i];
        }
    }

    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
    std::vector<std::string> texts_;
    std::vector<SearchEntry> entries_;
};

// Texts that a query may meet: Chinese without spaces, ASCII in any case, repeated characters,
// markup and script, quotes and backslashes, and bytes that are not GBK.
const std::vector<std::string> kTexts = {
    Gbk("病毒预警：新型蠕虫传播 http://news.example.com/Worm 请立即更新系统"),
    Gbk("哈哈哈哈哈 WORM worm WoRm 笑话一则"),
    Gbk("病毒 与 毒预 分开写的预警"),
    Gbk("<img src=x onerror=alert(1)> <script>alert(2)</script> javascript:void(0)"),
    Gbk("引号\"与反斜杠\\ 以及 '单引号' & 和 </script> 结束"),
    // 胊 and 癇 end in the bytes of "a" and "B"; a lead byte without its trail ends the text.
    Gbk("胊癇") + "\xc3",
    // Characters whose trail byte is a backslash, "@" and "|".
    Gbk("乗丂晐 乗\\"),
    Gbk("一二三四五六七八九十 一二三四五六七八九十一"),
    Gbk("电子图书 BBS精华贴 技术类"),
    "",
    Gbk("旧病毒通告 病毒预警"),
};

struct IndexSizes {
    const char* name;
    std::size_t gramBudget;
    std::size_t partCharacters;
};

// The same texts and queries whether the index is made from grams held in memory or from many
// files of sorted grams merged, and whether its files are whole or in parts.
class SearchQueryTest : public SearchDataTest, public ::testing::WithParamInterface<IndexSizes> {};

TEST_P(SearchQueryTest, AnswersEveryQueryAsAPlainSearchOfTheTexts) {
    Write(kTexts, GetParam().gramBudget, GetParam().partCharacters);
    ExpectAnswers({
        "病",
        "毒",
        "哈",
        "哈哈哈",
        "哈哈哈哈哈哈",
        "病毒预",
        "病毒预警",
        "worm",
        "WORM",
        "w",
        "W",
        "Worm 请",
        "<img src=x",
        "<script>",
        "</script>",
        "\"",
        "\\",
        "'",
        "&",
        "javascript:",
        "a",
        "B",
        "胊",
        "一二三四五六七八九十",
        "二三四五六七八九十一",
        "不存在",
        "xyz",
        " ",
        "技术类",
        "http://news.example.com/worm",
        "旧病毒通告 病毒预警",
        "乗",
        "乗丂晐",
        "乗\\",
        "\\\"",
    });
}

// An index file is one call of the search page with numbers and strings, whatever the texts hold;
// its strings cannot end early.
TEST_P(SearchQueryTest, IndexFilesCannotEndTheirStringsOrTheirScript) {
    Write(kTexts, GetParam().gramBudget, GetParam().partCharacters);
    for (const auto& entry : fs::directory_iterator(root_ / kSearchIndexFolder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(file.starts_with("krvSearch.index(") || file.starts_with("krvSearch.parts("))
            << name;
        ASSERT_TRUE(file.ends_with(");\n")) << name;
        const std::string_view call =
            std::string_view(file).substr(16, file.size() - 16 - std::string_view(");\n").size());
        // Outside its strings, only numbers and the marks between them.
        bool quoted = false;
        std::size_t opened = 0;
        for (std::size_t at = 0; at < call.size(); ++at) {
            if (call[at] == '"') {
                if (quoted) {
                    ExpectSafeInsideQuotes(call.substr(opened, at - opened), name);
                }
                quoted = !quoted;
                opened = at + 1;
            } else if (!quoted) {
                EXPECT_NE(std::string_view("0123456789,[]").find(call[at]), std::string_view::npos)
                    << name << " at " << at;
            }
        }
        EXPECT_FALSE(quoted) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Search, SearchQueryTest,
                         ::testing::Values(IndexSizes{"InMemory", kSearchGramBudget,
                                                      kSearchPartCharacters},
                                           // One gram a file: hundreds of files,
                                           // merged a level up as they come.
                                           IndexSizes{"InSortedFiles", 24, kSearchPartCharacters},
                                           IndexSizes{"InParts", kSearchGramBudget, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// An index file that cannot be written (a full disk) fails the export with its error, whichever
// file it is, and leaves none of the sorted grams behind.
TEST_F(SearchDataTest, ReportsAnIndexFileThatCannotBeWritten) {
    for (const int failing : {1, 5}) {
        SCOPED_TRACE(failing);
        fs::create_directories(root_ / kSearchFolder);
        int files = 0;
        const auto write = [&](const std::string& name, std::string_view) {
            if (++files == failing) {
                throw platform::Error("Cannot create file \"" + name + "\". No space left");
            }
        };
        {
            SearchIndexWriter index(kTexts.size(), root_ / kSearchFolder / "postings-", 24, 4);
            for (std::size_t rank = 0; rank < kTexts.size(); ++rank) {
                index.Add(rank, kTexts[rank], SearchBlocks(kTexts[rank]));
            }
            try {
                index.Write(write);
                ADD_FAILURE() << "written";
            } catch (const platform::Error& error) {
                EXPECT_NE(std::string(error.what()).find("No space left"), std::string::npos);
            }
        }
        EXPECT_TRUE(fs::is_empty(root_ / kSearchFolder));
    }
}

// An index file cut short (a damaged disk, a copy stopped early) fails the search with an error
// that says so, rather than reading zeros past its end for ever.
TEST_F(SearchDataTest, FailsOnAnIndexFileCutShort) {
    Write(kTexts);
    static const std::regex kBits(R"re(^(krvSearch\.index\("[^"]*",\d+,\d+,")[^"]*)re");
    for (const auto& entry : fs::directory_iterator(root_ / kSearchIndexFolder)) {
        const std::string file = krv::test::ReadFile(entry.path());
        std::ofstream(entry.path(), std::ios::binary) << std::regex_replace(file, kBits, "$1");
    }
    const ScriptRun run = RunSearchScript(root_, {"病毒预警"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("The search data is damaged"), std::string::npos) << run.out;
}

// Enough messages for many index files and results beyond the first page, each holding a
// few of the words.
TEST_F(SearchDataTest, AnswersQueriesOverManyMessagesNewestFirst) {
    const std::vector<std::string> words = {"病毒", "预警", "蠕虫", "Worm",   "图书", "新闻",
                                            "技术", "娱乐", "官方", "合订本", "精华"};
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 3000; ++i) {
        std::string text;
        for (std::size_t w = 0; w < words.size(); ++w) {
            if ((i * (w + 3) / 7 + w) % (w + 2) == 0) {
                text += words[w] + "第" + std::to_string(i % 97) + "号。";
            }
        }
        texts.push_back(Gbk(text));
    }
    Write(texts, 64 * 1024, 64);
    ExpectAnswers({"病", "病毒", "毒预", "病毒第1号", "worm第", "WORM第12号", "精华第9", "号。",
                   "图书第96号。技术", "合订本第50号。精"});
}

// Long texts of few characters, cut into blocks: their pairs stand in every block, many more than
// once, and a query may start in one block and end in the next, or run over several.
TEST_F(SearchDataTest, FindsMatchesAcrossTheBlocksOfLongTexts) {
    const std::vector<std::string> alphabet = {Gbk("甲"), Gbk("乙"), Gbk("丙"), Gbk("丁"),
                                               Gbk("戊"), "a",       "B",       " "};
    std::mt19937 random(11);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 24; ++i) {
        std::string text;
        const std::size_t characters = 200 + (i * 1237) % 9000;
        for (std::size_t n = 0; n < characters; ++n) {
            text += alphabet[random() % (n % 7 == 0 ? alphabet.size() : 5)];
        }
        texts.push_back(text);
    }
    Write(texts, kSearchGramBudget, 64);
    // The characters of each text, and queries that start before, at and after the end of each
    // block's own characters, short and longer than what a block's file holds of the next.
    std::vector<std::string> queries = {"a", "b", "ab", "bA", Gbk("甲乙"), Gbk("甲乙丙丁戊甲乙")};
    for (std::size_t i = 0; i < texts.size(); i += 5) {
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < texts[i].size(); at += base::GbkCharLength(texts[i], at)) {
            starts.push_back(at);
        }
        starts.push_back(texts[i].size());
        for (const SearchBlock& block : SearchBlocks(texts[i])) {
            const std::size_t end = block.firstChar + block.ownChars;
            for (const std::size_t before : {1, 3, 17}) {
                for (const std::size_t length : {3, 10, 18, 40}) {
                    if (end >= before && end - before + length < starts.size()) {
                        const std::size_t from = starts[end - before];
                        queries.push_back(
                            texts[i].substr(from, starts[end - before + length] - from));
                    }
                }
            }
        }
    }
    for (std::string& query : queries) {
        query = platform::GbkToUtf8(query);
    }
    ExpectAnswers(queries);
}

class SearchExportTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(root_ / "history"); }

    void WriteMessage(const std::string& name, const std::string& body) const {
        std::ofstream(root_ / "history" / name, std::ios::binary) << krv::PackMessage(
            {"http://example.com/" + name, Gbk("<html>\r\n<title>标题</title>\r\n<p>" + body), {}});
    }

    void Export() const {
        ArchiveFolder archive(root_ / "out");
        ExportHistory((root_ / "history").string() + "/", archive, nullptr);
    }

    // The folders found for each query, each folder named by the message's date.
    std::vector<std::vector<std::string>> Find(const std::vector<std::string>& queries) const {
        std::vector<std::vector<std::string>> found;
        for (const Answer& answer : Ask(root_ / "out", queries)) {
            std::vector<std::string> dates;
            for (const std::string& folder : answer.folders) {
                dates.push_back(folder.substr(5, 14));
            }
            EXPECT_EQ(answer.count, std::to_string(dates.size()));
            found.push_back(dates);
        }
        return found;
    }

    const krv::test::ScratchFolder scratch_;
    const fs::path root_ = scratch_.Path();
};

TEST_F(SearchExportTest, FindsNewMessagesForgetsDeletedOnesAndFindsChangedOnesByTheirNewText) {
    WriteMessage("4=abc20050101000000.msg", "蠕虫 第一封");
    WriteMessage("4=abc20060101000000.msg", "蠕虫 第二封");
    WriteMessage("5=abc20070101000000.msg", "木马 第三封");
    Export();
    using Dates = std::vector<std::vector<std::string>>;
    EXPECT_EQ(
        Find({"蠕虫", "木马", "第二封"}),
        (Dates{{"20060101000000", "20050101000000"}, {"20070101000000"}, {"20060101000000"}}));

    WriteMessage("6=abc20080101000000.msg", "蠕虫 第四封");
    fs::remove(root_ / "history" / "4=abc20050101000000.msg");
    WriteMessage("5=abc20070101000000.msg", "蠕虫 改写后的第三封");
    Export();
    EXPECT_EQ(
        Find({"蠕虫", "木马", "第一封", "改写后"}),
        (Dates{
            {"20080101000000", "20070101000000", "20060101000000"}, {}, {}, {"20070101000000"}}));
}

}  // namespace
