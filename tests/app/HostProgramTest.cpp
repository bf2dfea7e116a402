// The host program run as a user runs it: small events files in, its exit status, standard
// output and error, dump, trace and PNG checked.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/PanelCommands.h"
#include "host/draw/Bitmap.h"
#include "host/draw/Renderer.h"
#include "host/draw/Theme.h"
#include "host/events/EventBuffer.h"
#include "host/registry/ModuleLibrary.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramTestHelpers.h"

namespace {

using testsupport::ReadFile;
using testsupport::ShellQuote;

namespace fs = std::filesystem;
using nlohmann::json;

using RunResult = testsupport::ChildRun;

constexpr const char* kNoGermanLocale =
    "de_DE.UTF-8 is not available (not installed, or a C library that knows only \"C\")";
constexpr const char* kNoPosixShell = "needs a POSIX shell, /dev/full and pipes";

fs::path ProgramPath() {
    const std::string program = testsupport::ProgramFileName("nelvara-host");
    if (const char* dir = std::getenv("NELVARA_BIN"); dir && *dir) return fs::path(dir) / program;
    return testsupport::SelfPath().parent_path() / program;
}

// A sanitizer build's leak checker keeps its report of suppressions to itself.
std::string QuietLeakChecker() {
    const char* options = std::getenv("LSAN_OPTIONS");
    return std::string("LSAN_OPTIONS=print_suppressions=0:") + (options ? options : "");
}

// "LC_ALL= LC_TIME=C" as the entries it sets.
std::vector<std::string> EnvironmentEntries(const std::string& environment) {
    std::vector<std::string> entries;
    std::istringstream words(environment);
    for (std::string entry; words >> entry;) entries.push_back(entry);
    return entries;
}

class HostProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelvara-app-" + std::to_string(testsupport::ProcessID()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path Write(const std::string& name, const std::string& content) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Runs the program with arguments, standard input from stdinText, under the "C" locale
    // unless environment says otherwise.
    RunResult Host(const std::vector<std::string>& arguments, const std::string& stdinText = "",
                   const std::string& environment = "LC_ALL=C") {
        std::vector<std::string> entries = EnvironmentEntries(environment);
        entries.insert(entries.begin(), QuietLeakChecker());
        return testsupport::RunChild(ProgramPath(), arguments, stdinText, entries);
    }

    // Runs the program with its standard output sent by the shell as tail says ("> /dev/full",
    // "| head -c 1"); the status is the program's.
    RunResult HostInto(const std::vector<std::string>& arguments, const std::string& tail,
                       const std::string& before = "") {
        std::string command = before + "env " + ShellQuote(QuietLeakChecker()) + " LC_ALL=C " +
                              ShellQuote(ProgramPath().string());
        for (const auto& argument : arguments) command += " " + ShellQuote(argument);
        const fs::path err = dir / "stderr.txt";
        command += " <" + ShellQuote(Write("stdin.txt", "").string()) + " 2>" +
                   ShellQuote(err.string()) + " " + tail + "; exit ${PIPESTATUS[0]}";
        RunResult run = testsupport::RunChild("/bin/bash", {"-c", command});
        run.err = ReadFile(err);
        return run;
    }

    json Dump(std::vector<std::string> arguments, const std::string& stdinText = "") {
        arguments.push_back("--dump");
        const RunResult run = Host(arguments, stdinText);
        EXPECT_EQ(run.status, 0) << run.err;
        return json::parse(run.out);
    }

    fs::path dir;
};

const char* const kThreeEvents =
    R"({"type": 3, "time": "2024-12-31T23:59:07.999999", "text": "AB", "details": "CD"})"
    "\n"
    R"({"type": 2, "time": "2024-01-02T03:04:05", "text": "low disk"})"
    "\n"
    R"({"type": -4, "time": "not-a-date-time", "text": "odd \ud800 code", "extra": [1, {"x": "y"}]})"
    "\n";

// "icon:kEventsErrorNormalDecal|text:12/31/24 23:59:07|text:AB" for one row.
std::string RowText(const json& row) {
    std::string text;
    for (const auto& cell : row["cells"]) {
        if (&cell != &row["cells"].front()) text += "|";
        for (const auto& item : cell) {
            text += item["kind"].get<std::string>() + ":" +
                    item.value("decal", item.value("text", std::string()));
        }
    }
    return text + (row["selected"].get<bool>() ? " *" : "");
}

// The places ("2:24 4:1") that the lines of err name in file, each line as a load error names
// one ("nelvara-host: FILE:LINE:COLUMN: problem"); "?" for a line in another form.
std::string PlacesNamed(const std::string& err, const std::string& file) {
    std::istringstream lines(err);
    std::string places;
    const std::string prefix = "nelvara-host: " + file + ":";
    for (std::string line; std::getline(lines, line);) {
        if (!places.empty()) places += " ";
        const auto end = line.find(": ", prefix.size());
        places += line.rfind(prefix, 0) == 0 && end != std::string::npos
                      ? line.substr(prefix.size(), end - prefix.size())
                      : "?";
    }
    return places;
}

json Control(const json& dump, const std::string& kind, int nth = 0) {
    for (const auto& control : dump["controls"]) {
        if (control["kind"] == kind && nth-- == 0) return control;
    }
    return json();
}

TEST_F(HostProgramTest, DumpShowsTheRowsAsTheTreeHoldsThem) {
    const json dump = Dump({"--events", Write("e.jsonl", kThreeEvents).string()});
    EXPECT_EQ(dump["size"], json::parse("[640, 240]"));
    const json& list = dump["list"];
    ASSERT_EQ(list["rows"].size(), 3u);
    EXPECT_EQ(RowText(list["rows"][0]),
              "icon:kEventsErrorNormalDecal|text:12/31/24 23:59:07|text:AB");
    EXPECT_EQ(RowText(list["rows"][1]),
              "icon:kEventsWarningNormalDecal|text:01/02/24 03:04:05|text:low disk");
    // An unknown type has no icon; a lone surrogate is drawn as U+FFFD.
    EXPECT_EQ(RowText(list["rows"][2]), "|text:|text:odd \xEF\xBF\xBD code");
    EXPECT_EQ(list["preferredHeight"].get<int>(), dump["stackedHeightMin"].get<int>() - 8);
    EXPECT_EQ(list["preferredHeight"].get<int>(), 3 * 18 + 20);
    ASSERT_EQ(list["columns"].size(), 3u);
    EXPECT_EQ(list["columns"][0]["name"], "Type");
    EXPECT_EQ(list["columns"][2]["name"], "Event");
    EXPECT_EQ(dump["messageBoxes"], json::array());
}

void CollectKeys(const json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items()) {
            keys.insert(key);
            CollectKeys(inner, keys);
        }
    } else if (value.is_array()) {
        for (const auto& inner : value) CollectKeys(inner, keys);
    }
}

// The document says which layout it has, and every key it can hold is documented.
TEST_F(HostProgramTest, DumpIsVersionedAndEveryKeyDocumented) {
    const RunResult run = Host({"--events", Write("e.jsonl", kThreeEvents).string(), "--edition",
                                "13", "--do", "double-click:0", "--dump"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\n  \"schema\": 1,\n", 0), 0u) << run.out.substr(0, 40);
    std::set<std::string> keys;
    CollectKeys(json::parse(run.out), keys);
    const std::string docs = ReadFile(fs::path(NELVARA_SOURCE_DIR) / "docs" / "dump-schema.md");
    ASSERT_FALSE(docs.empty());
    for (const std::string& key : keys) {
        EXPECT_NE(docs.find("`" + key + "`"), std::string::npos) << key << " is not documented";
    }
    for (const char* kind :
         {"\"button\"", "\"popup\"", "\"label\"", "\"list\"", "\"view\"", "\"icon\"", "\"text\""}) {
        EXPECT_NE(docs.find(kind), std::string::npos) << kind;
    }
}

TEST_F(HostProgramTest, StandardInputEscapesAndEventsWithoutTime) {
    const json dump = Dump({"--events", "-"}, R"({"type": 1, "text": "now"})"
                                              "\n\n"
                                              R"({"type": 1, "text": "\ud83d\ude00 \u00e9\/\t"})"
                                              "\n");
    ASSERT_EQ(dump["list"]["rows"].size(), 2u);
    const std::string time = dump["list"]["rows"][0]["cells"][1][0]["text"];
    EXPECT_EQ(time.size(), std::string("12/31/24 23:59:07").size()) << time;
    // An escaped surrogate pair is one character.
    EXPECT_EQ(dump["list"]["rows"][1]["cells"][2][0]["text"], "\xF0\x9F\x98\x80 \xC3\xA9/\t");
}

// Times as loggers write them, in UTC or with an offset, are shown in the program's time zone;
// a time without a zone is already local and stays as written.
TEST_F(HostProgramTest, TimesWithAZoneAreShownInLocalTime) {
    const std::string events =
        R"({"type": 1, "time": "2024-01-01T00:00:00Z", "text": "utc"})"
        "\n"
        R"({"type": 1, "time": "2024-01-01T00:00:00.5+02:00", "text": "east"})"
        "\n"
        R"({"type": 1, "time": "2024-01-01T00:00:00-0530", "text": "west"})"
        "\n"
        R"({"type": 1, "time": "2024-01-01T00:00:00", "text": "local"})"
        "\n";
    struct Case {
        std::string zone;  // as TZ gives it: hours west of UTC
        std::vector<std::string> times;
    };
    const Case cases[] = {
        {"UTC0",
         {"01/01/24 00:00:00", "12/31/23 22:00:00", "01/01/24 05:30:00", "01/01/24 00:00:00"}},
        {"ABC-3",
         {"01/01/24 03:00:00", "01/01/24 01:00:00", "01/01/24 08:30:00", "01/01/24 00:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const RunResult run = Host({"--events", "-", "--dump"}, events, "LC_ALL=C TZ=" + c.zone);
        ASSERT_EQ(run.status, 0) << run.err;
        const json rows = json::parse(run.out)["list"]["rows"];
        ASSERT_EQ(rows.size(), c.times.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["cells"][1][0]["text"], c.times[i]) << rows[i]["cells"][2][0]["text"];
        }
    }
}

// Files as editors save them: a byte-order mark, CRLF line ends, blank lines; U+FEFF inside a
// string is text.
TEST_F(HostProgramTest, ByteOrderMarkCrlfAndBlankLinesAreRead) {
    const std::string content =
        "\xEF\xBB\xBF"
        R"({"type": 1, "text": "first"})"
        "\r\n  \t\r\n\n"
        "{\"type\": 2, \"text\": \"\xEF\xBB\xBFsecond\\ufeff\"}\r\n";
    const json dump = Dump({"--events", Write("e.jsonl", content).string()});
    ASSERT_EQ(dump["list"]["rows"].size(), 2u);
    EXPECT_EQ(dump["list"]["rows"][0]["cells"][2][0]["text"], "first");
    EXPECT_EQ(dump["list"]["rows"][1]["cells"][2][0]["text"], "\xEF\xBB\xBFsecond\xEF\xBB\xBF");
}

// The layout per edition and language: the filter row, the list's top and right edge, and the
// texts from the Japanese catalogue.
TEST_F(HostProgramTest, ControlsFollowEditionAndLanguage) {
    struct Case {
        std::vector<std::string> options;
        bool filterShown;
        std::string listRect;
        std::string detailsText;
    };
    const std::vector<Case> cases = {
        {{}, false, "[4,4,552,236]", "Details..."},
        {{"--edition", "13"}, true, "[4,28,552,236]", "Details..."},
        {{"--language", "ja", "--size", "500x200"}, false, "[4,4,392,196]", "詳細..."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--events", Write("e.jsonl", kThreeEvents).string()});
        const json dump = Dump(options);
        SCOPED_TRACE(dump.dump());
        EXPECT_EQ(Control(dump, "label")["visible"], c.filterShown);
        EXPECT_EQ(Control(dump, "popup")["visible"], c.filterShown);
        EXPECT_EQ(Control(dump, "popup")["items"].size(), c.filterShown ? 4u : 0u);
        EXPECT_EQ(dump["list"]["rect"].dump(), c.listRect);
        EXPECT_EQ(Control(dump, "list")["rect"].dump(), c.listRect);
        const json details = Control(dump, "button", 0);
        const int width = dump["size"][0];
        EXPECT_EQ(details["text"], c.detailsText);
        EXPECT_EQ(details["command"], app::kEventsDetailsCommand);
        EXPECT_EQ(details["enabled"], false);
        EXPECT_EQ(details["rect"].dump(),
                  "[" + std::to_string(width - 84) + ",3," + std::to_string(width - 4) + ",24]");
        EXPECT_EQ(Control(dump, "button", 1)["command"], app::kEventsClearAllCommand);
    }
}

TEST_F(HostProgramTest, ActionsDriveThePanel) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    struct Case {
        std::vector<std::string> actions;
        std::string rows;  // row texts' time cells and selection, joined
        std::string boxes;
        bool detailsEnabled;
    };
    const auto summary = [](const json& dump) {
        std::string rows;
        for (const auto& row : dump["list"]["rows"]) {
            rows += row["cells"][2][0]["text"].get<std::string>() +
                    (row["selected"].get<bool>() ? "*" : "") + ";";
        }
        return rows;
    };
    const std::vector<Case> cases = {
        {{"select:0", "click:details"},
         "AB*;low disk;odd \xEF\xBF\xBD code;",
         R"([{"caption":"Event Details","text":"AB\nCD"}])",
         true},
        {{"select:0,1"}, "AB*;low disk*;odd \xEF\xBF\xBD code;", "[]", false},
        // No details: a double click opens nothing.
        {{"double-click:1"}, "AB;low disk*;odd \xEF\xBF\xBD code;", "[]", false},
        {{"double-click:0"},
         "AB*;low disk;odd \xEF\xBF\xBD code;",
         R"([{"caption":"Event Details","text":"AB\nCD"}])",
         true},
        {{"select:0", "click:clear"}, "", "[]", false},
        // Without the filter row there is nothing to choose.
        {{"filter:warning"}, "AB;low disk;odd \xEF\xBF\xBD code;", "[]", false},
        {{"edition:13", "filter:warning"}, "low disk;", "[]", false},
        {{"edition:13", "filter:error", "click:clear", "report:{\"type\":2,\"text\":\"w\"}"},
         "",
         "[]",
         false},
        {{"report:{\"type\":1,\"text\":\"late\",\"details\":\"x\"}", "select:3"},
         "AB;low disk;odd \xEF\xBF\xBD code;late*;",
         "[]",
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options{"--events", events};
        for (const auto& action : c.actions) {
            if (action == "edition:13") {
                options.insert(options.end(), {"--edition", "13"});
            } else {
                options.insert(options.end(), {"--do", action});
            }
        }
        const json dump = Dump(options);
        SCOPED_TRACE(::testing::PrintToString(c.actions));
        EXPECT_EQ(summary(dump), c.rows);
        EXPECT_EQ(dump["messageBoxes"].dump(), c.boxes);
        EXPECT_EQ(Control(dump, "button", 0)["enabled"], c.detailsEnabled);
    }
}

// A valid action that does nothing warns and goes on.
TEST_F(HostProgramTest, ActionsWithNoEffectWarn) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const RunResult run =
        Host({"--events", events, "--do", "filter:warning", "--do", "click:details", "--do",
              "select:1", "--do", "click:details", "--dump"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.err,
        "nelvara-host: warning: --do filter:warning: this edition has no filter row (it is "
        "in edition 13); nothing happens\n"
        "nelvara-host: warning: --do click:details: the button is disabled; nothing happens\n"
        "nelvara-host: warning: --do click:details: the button is disabled; nothing happens\n");
    EXPECT_EQ(json::parse(run.out)["list"]["rows"].size(), 3u);
}

TEST_F(HostProgramTest, ScrollAndResizeChangeWhatIsInView) {
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += R"({"type": 1, "time": "2024-01-01T00:00:00", "text": "e)" + std::to_string(i) +
                "\"}\n";
    }
    const std::string events = Write("many.jsonl", many).string();
    const json dump = Dump({"--events", events, "--do", "scroll:10", "--do", "resize:700x300"});
    EXPECT_EQ(dump["size"].dump(), "[700,300]");
    EXPECT_EQ(dump["list"]["rect"].dump(), "[4,4,612,296]");
    const auto& rows = dump["list"]["rows"];
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_TRUE(rows[0]["cells"][2].empty());
    EXPECT_EQ(rows[10]["cells"][2][0]["text"], "e10");
    EXPECT_TRUE(rows[39]["cells"][2].empty());
}

TEST_F(HostProgramTest, TableListsRowsAndMessageBoxes) {
    const RunResult run =
        Host({"--events", Write("e.jsonl", kThreeEvents).string(), "--do", "double-click:0"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Column widths follow the texts; compare with the padding squeezed out.
    std::string squeezed;
    for (char c : run.out) {
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
    }
    // Standard output carries the table alone.
    EXPECT_EQ(squeezed.rfind(" Type Time Event\n", 0), 0u) << run.out;
    EXPECT_NE(squeezed.find("\n* error 12/31/24 23:59:07 AB\n"), std::string::npos) << run.out;
    EXPECT_NE(squeezed.find("\n warning 01/02/24 03:04:05 low disk\n"), std::string::npos);
    EXPECT_NE(squeezed.find("\n odd \xEF\xBF\xBD code\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n[Event Details]\nAB\nCD\n"), std::string::npos);
}

TEST_F(HostProgramTest, VersionHelpAndOptionForms) {
    RunResult run = Host({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "nelvara-host " NELVARA_VERSION "\n");

    // The help documents what a user needs: the events format, every action, the statuses.
    run = Host({"--events", "/nonexistent", "--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* needed :
         {"--events FILE|-", "--locale NAME", "\"type\"", "not-a-date-time", "report:JSON",
          "select:I[,J...]", "double-click:I", "click:details", "click:clear", "filter:NAME",
          "scroll:N", "resize:WxH", "13 has the filter row", "Exit status", "default 640x240",
          "(\"Show Event Type:\" and its popup)", "--skip-bad-lines"}) {
        EXPECT_NE(run.out.find(needed), std::string::npos) << needed;
    }

    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const json spaced = Dump({"--events", events, "--edition", "13"});
    // The last of an option given twice counts.
    const json joined = Dump({"--events=" + events, "--edition", "1", "--edition=13"});
    EXPECT_EQ(spaced, joined);
    EXPECT_EQ(Control(joined, "popup")["visible"], true);
}

// The time column follows the time category of the locale, from the environment or --locale;
// the panel's texts and the numbers elsewhere do not.
TEST_F(HostProgramTest, TimeColumnFollowsTheLocale) {
    const std::string events =
        Write("e.jsonl", R"({"type": 1, "time": "2024-06-01T12:00:00", "text": "noon"})"
                         "\n")
            .string();
    const auto timeText = [](const RunResult& run) {
        return json::parse(run.out)["list"]["rows"][0]["cells"][1][0]["text"].get<std::string>();
    };
    RunResult run = Host({"--events", events, "--dump"}, "", "LC_ALL= LC_TIME=xx_NOWHERE.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(timeText(run), "06/01/24 12:00:00");
    EXPECT_EQ(run.err,
              "nelvara-host: warning: the locale of LC_TIME=xx_NOWHERE.UTF-8 cannot be "
              "loaded; times are shown as in \"C\"\n");

    // The C locale's other names load as "C" everywhere, without a word.
    for (const char* environment : {"LC_ALL=C.UTF-8", "LC_ALL= LC_TIME= LANG=C.utf8",
                                    "LC_ALL= LC_TIME=POSIX", "LC_ALL=C.UTF-8 LANG=xx_NOWHERE"}) {
        run = Host({"--events", events, "--dump"}, "", environment);
        EXPECT_EQ(run.status, 0) << environment;
        EXPECT_EQ(run.err, "") << environment;
        EXPECT_EQ(timeText(run), "06/01/24 12:00:00") << environment;
    }
    run = Host({"--events", events, "--dump", "--locale", "C.UTF-8"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(timeText(run), "06/01/24 12:00:00");

    if (!std::setlocale(LC_TIME, "de_DE.UTF-8")) GTEST_SKIP() << kNoGermanLocale;
    std::setlocale(LC_TIME, "C");
    run = Host({"--events", events, "--dump"}, "", "LC_ALL= LANG= LC_TIME=de_DE.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(timeText(run), "01.06.2024 12:00:00");
    EXPECT_EQ(run.err, "");
    run = Host({"--events", events, "--dump", "--locale", "de_DE.UTF-8"});
    EXPECT_EQ(timeText(run), "01.06.2024 12:00:00");
    // The column is sized for the longer text, and the dump's numbers stay plain.
    EXPECT_EQ(json::parse(run.out)["size"].dump(), "[640,240]");
    run = Host({"--events", events, "--dump", "--locale", "C"}, "", "LC_ALL=de_DE.UTF-8");
    EXPECT_EQ(timeText(run), "06/01/24 12:00:00");
}

// The table's columns line up on a terminal, where the Japanese time texts and the event texts'
// ideographs take two columns each.
TEST_F(HostProgramTest, TableColumnsLineUpInTerminalColumns) {
    if (!std::setlocale(LC_TIME, "ja_JP.UTF-8")) GTEST_SKIP() << "ja_JP.UTF-8 is not available";
    std::setlocale(LC_TIME, "C");
    const std::string events =
        Write("e.jsonl", R"({"type": 1, "time": "2024-06-01T12:00:00", "text": "noon"})"
                         "\n"
                         R"({"type": 3, "time": "2024-06-01T12:00:01", "text": "字幕"})"
                         "\n")
            .string();
    const RunResult run = Host({"--events", events}, "", "LC_ALL=ja_JP.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;
    // Columns as a terminal counts them: the kana and ideographs of these texts take two.
    const auto columns = [](const std::string& utf8) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if ((byte & 0xC0) == 0x80) continue;
            const bool wide = byte >= 0xE3 && byte <= 0xE9;  // U+3000 to U+9FFF
            count += wide ? 2 : 1;
        }
        return count;
    };
    // Where each line's last column starts: after the Time column's widest cell.
    std::istringstream lines(run.out);
    std::vector<std::size_t> starts;
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.rfind("  ");
        ASSERT_NE(at, std::string::npos) << line;
        starts.push_back(columns(line.substr(0, at + 2)));
    }
    ASSERT_EQ(starts.size(), 3u) << run.out;
    EXPECT_EQ(starts[1], starts[0]) << run.out;
    EXPECT_EQ(starts[2], starts[0]) << run.out;
}

// No event text can steer the terminal: controls, C0 and C1, and the backslash print as escapes;
// a message box keeps its lines.
TEST_F(HostProgramTest, TableEscapesControlCharacters) {
    const std::string events =
        Write("e.jsonl",
              R"({"type": 3, "text": "\u001b[31mred\u0007 a\\b\ttab\nnext\r\u007f\u009b!", )"
              R"("details": "line one\r\nline two\u001b]0;x\u0007"})"
              "\n")
            .string();
    const RunResult run = Host({"--events", events, "--do", "double-click:0"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(R"(\u001b[31mred\u0007 a\\b\ttab\nnext\r\u007f\u009b!)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n[Event Details]\n"
                           R"(\u001b[31mred\u0007 a\\b\ttab)"
                           "\n"
                           R"(next\r\u007f\u009b!)"
                           "\nline one\nline two"
                           R"(\u001b]0;x\u0007)"
                           "\n"),
              std::string::npos)
        << run.out;
    for (std::size_t i = 0; i < run.out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(run.out[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << "byte " << int(byte) << " at " << i;
        EXPECT_NE(byte, 0x7F);
        if (byte == 0xC2 && i + 1 < run.out.size()) {
            EXPECT_FALSE(static_cast<unsigned char>(run.out[i + 1]) < 0xA0) << "C1 at " << i;
        }
    }
}

TEST_F(HostProgramTest, TraceRecordsTheModulesCallsFromLoadOn) {
    const fs::path trace = dir / "trace.jsonl";
    const RunResult run = Host({"--events", Write("e.jsonl", kThreeEvents).string(), "--do",
                                "select:0", "--trace", trace.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    std::istringstream lines(ReadFile(trace));
    std::vector<json> calls;
    for (std::string line; std::getline(lines, line);) calls.push_back(json::parse(line));
    ASSERT_FALSE(calls.empty());
    std::vector<std::string> stations, listeners;
    std::size_t getBuffer = 0, messageBoxes = 0;
    for (const json& call : calls) {
        ASSERT_TRUE(call.contains("call"));
        if (call["call"] == "AddListener") {
            stations.push_back(call.value("station", ""));
            listeners.push_back(call.value("listener", ""));
        }
        if (call["call"] == "SDKErrors::GetEventBuffer" || call["call"] == "GetEventBuffer") {
            ++getBuffer;
        }
        if (call["call"] == "MessageBoxW") ++messageBoxes;
    }
    // The panel listens on its popup, the list on the event-buffer station, then the panel on
    // the list's station and last on the event-buffer station.
    ASSERT_EQ(stations.size(), 4u) << ::testing::PrintToString(stations);
    EXPECT_EQ(stations[1], "pib.zarvolink.sdkeventsuite");
    EXPECT_EQ(stations[3], "pib.zarvolink.sdkeventsuite");
    EXPECT_NE(stations[0], stations[2]);
    EXPECT_EQ(listeners[0], listeners[3]);
    EXPECT_EQ(listeners[2], listeners[3]);
    EXPECT_NE(listeners[1], listeners[3]);
    // The file's events are announced before the panel opens: the list takes them once, when
    // it is made, and no second rebuild follows.
    EXPECT_EQ(getBuffer, 1u);
    EXPECT_EQ(messageBoxes, 0u);
}

// Bad input stops the program before anything is loaded, with one line naming the place.
TEST_F(HostProgramTest, BadInputFailsWithOneLineAndNoOutput) {
    struct Case {
        std::string content;  // events file; empty for none
        std::vector<std::string> options;
        std::string message;
    };
    const std::string good = R"({"type": 1, "text": "fine"})"
                             "\n";
    const std::vector<Case> cases = {
        // Columns count the bytes of the line as written, strings before the fault included.
        {good + "{\"type\": 1, \"text\": \"x\"\n", {}, "e.jsonl:2:24: malformed JSON"},
        {"{\"text\": \"a long text\", \"type\": 1 x}\n", {}, "e.jsonl:1:35: malformed JSON"},
        {good + good + "{\"type\": 1, \"text\": \"caf\xC3\"}\n", {}, "e.jsonl:3:25: invalid UTF-8"},
        {"{\"text\": \"x\", \"type\": \"3\"}\n",
         {},
         "e.jsonl:1:15: field \"type\" must be a 32-bit integer"},
        {"{\"type\": 4294967296, \"text\": \"x\"}\n", {}, "e.jsonl:1:2: field \"type\""},
        {"{\"type\": 1, \"text\": 5}\n", {}, "e.jsonl:1:13: field \"text\" must be a string"},
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-02-30T00:00:00\"}\n",
         {},
         "e.jsonl:1:26: field \"time\" is not an ISO 8601 local time"},
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-01-01 10:00:00\"}\n",
         {},
         "e.jsonl:1:26: field \"time\""},
        // A zone is Z or an offset of hours and minutes, nothing else.
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-01-01T10:00:00+2:00\"}\n",
         {},
         "e.jsonl:1:26: field \"time\" is not an ISO 8601 local time"},
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-01-01T10:00:00 Z\"}\n",
         {},
         "e.jsonl:1:26: field \"time\" is not an ISO 8601 local time"},
        {"{\"type\": 1}\n", {}, "e.jsonl:1: missing field \"text\""},
        {"[1, 2]\n", {}, "e.jsonl:1:1: expected a JSON object"},
        {"{\"type\": 1, \"text\": \"x\", \"n\": 1e400}\n",
         {},
         "e.jsonl:1: malformed JSON: number overflow parsing '1e400'"},
        {"{\"type\": 1, \"text\": \"bad \\q\"}\n", {}, "e.jsonl:1:26: bad escape"},
        // A byte-order mark is taken at the start of the file only; UTF-16 is named.
        {"\xEF\xBB\xBF{\"type\": 1, \"text\": \"a\",}\n", {}, "e.jsonl:1:28: malformed JSON"},
        {good + "\xEF\xBB\xBF" + good,
         {},
         "e.jsonl:2:1: byte-order mark (U+FEFF) outside a string"},
        {std::string("\xFF\xFE{\0\"\0", 6), {}, "e.jsonl:1:1: UTF-16 text"},
        {std::string("{\0\"\0", 4), {}, "e.jsonl:1:2: a NUL byte, as in UTF-16 text"},
        {good, {"--do", "wiggle:3"}, "unknown action \"wiggle\""},
        // Rows count among those shown when the action comes.
        {good, {"--do", "select:1"}, "--do select:1: row 1 is beyond the 1 row shown"},
        {good, {"--do", "select:0,4"}, "--do select:0,4: row 4 is beyond the 1 row shown"},
        {good,
         {"--do", "click:clear", "--do", "double-click:0"},
         "--do double-click:0: row 0 is beyond the 0 rows shown"},
        {good, {"--do", "select:one"}, "not a row position"},
        {good, {"--do", "report:{\"type\": 1}"}, "--do report: missing field \"text\""},
        {good,
         {"--do", "report:{\"type\": 1, \"text\": \"ab\" ]"},
         "--do report: column 26: malformed JSON"},
        // A number that is one but outside its range says so, and gives the range.
        {good,
         {"--size", "0x10"},
         "--size: \"0x10\" is out of range: a side must be at least 1 pixel (1 to 16384)"},
        {good, {"--size", "-3x10"}, "is out of range: a side must be at least 1 pixel"},
        {good, {"--size", "1.5x10"}, "--size: \"1.5x10\" is not a size WxH of whole pixels"},
        {good,
         {"--size", "16385x10"},
         "--size: \"16385x10\" is out of range: a side must be at most 16384 pixels (1 to "
         "16384)"},
        {good,
         {"--do", "resize:10x99999999999999999999"},
         "is out of range: a side must be at most 16384 pixels"},
        {good, {"--do", "resize:10x16385"}, "is out of range: a side must be at most 16384"},
        {good,
         {"--edition", "99999999999"},
         "--edition: \"99999999999\" is out of range (-2147483648 to 2147483647)"},
        {good,
         {"--do", "select:0,99999999999999999999"},
         "--do select:0,99999999999999999999: row \"99999999999999999999\" is out of range (0 "
         "to "},
        {good, {"--do", "select:-1"}, "row \"-1\" is out of range (0 to "},
        {good, {"--do", "scroll:-99999999999999999999"}, "is out of range (-"},
        {good, {"--do", "scroll:up"}, "\"up\" is not a number of rows"},
        {good,
         {"--live", "20:99"},
         "--live 20:99: the number of threads \"99\" is out of range (1 to 64)"},
        {good,
         {"--live", "0"},
         "--live 0: \"0\" is out of range: the rate must be more than 0 events a second"},
        {good,
         {"--live", "1e999"},
         "\"1e999\" is out of range: the rate must be a finite number of events a second"},
        {good, {"--live", "fast"}, "\"fast\" is not a positive number of events a second"},
        {good, {"--bogus"}, "unknown option --bogus"},
        {good, {"--evnts", "x"}, "unknown option --evnts (did you mean --events?)"},
        {good, {"stray"}, "unexpected argument \"stray\""},
        {good, {"--edition"}, "--edition: missing value"},
        {good, {"--edition=1x"}, "--edition: \"1x\" is not an integer"},
        {good, {"--language", "fr"}, "--language: \"fr\" is not en or ja"},
        {good, {"--locale", "xx_NOWHERE.UTF-8"}, "--locale: \"xx_NOWHERE.UTF-8\" cannot be loaded"},
        {good, {"--trace", "-"}, "only one of --dump, --png - and --trace - can write"},
        {"",
         {"--events", "/nonexistent/events.jsonl"},
         "/nonexistent/events.jsonl: cannot read the events file: No such file or directory"},
        // The reason is the system's own text, which differs between systems.
        {"", {"--events", "/proc/self/mem"}, "read error after line 0: "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options;
        if (!c.content.empty()) options = {"--events", Write("e.jsonl", c.content).string()};
        const fs::path png = dir / "out.png";
        fs::remove(png);
        options.insert(options.end(), {"--png", png.string(), "--dump"});
        options.insert(options.end(), c.options.begin(), c.options.end());
        const RunResult run = Host(options);
        SCOPED_TRACE(::testing::PrintToString(options));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(png));
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("nelvara-host: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A module that cannot be loaded is a failure of the environment, not of the input.
TEST_F(HostProgramTest, AModuleThatCannotBeLoadedFailsWithStatusOne) {
    const std::string notAModule =
        (ProgramPath().parent_path() / host::ModuleLibrary::LibraryFileName("nelvara_host"))
            .string();
    // The reason a missing file cannot be loaded is the system's own text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/nonexistent/libnelvara.so",
         "nelvara-host: cannot load module /nonexistent/libnelvara.so: "},
        {notAModule, "nelvara-host: cannot load module " + notAModule +
                         ": it has no export of the module factory\n"},
    };
    for (const auto& [module, message] : cases) {
        const fs::path png = dir / "out.png";
        const RunResult run = Host({"--events", Write("e.jsonl", kThreeEvents).string(), "--module",
                                    module, "--png", png.string(), "--dump"});
        SCOPED_TRACE(module);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(png));
        EXPECT_EQ(run.err.rfind(message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A write that fails is never success: each output to a full disk exits 1 with one line naming
// the output and the system's reason, and a device is written, never replaced.
TEST_F(HostProgramTest, FailedWritesExitOneNamingTheOutput) {
    if (!testsupport::HasPosixShell()) GTEST_SKIP() << kNoPosixShell;
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    struct Case {
        std::vector<std::string> options;
        std::string tail;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, "> /dev/full", "standard output: cannot write the table: No space left on device"},
        {{"--dump"},
         "> /dev/full",
         "standard output: cannot write the dump: No space left on device"},
        {{"--png", "-"},
         "> /dev/full",
         "standard output: cannot write the PNG: No space left on device"},
        {{"--trace", "-"}, "> /dev/full", "standard output: cannot write the trace: No space left"},
        {{"--png", "/dev/full"}, "", "/dev/full: cannot write the PNG: No space left on device"},
        {{"--trace", "/dev/full"},
         "",
         "/dev/full: cannot write the trace: No space left on device"},
        {{"--png", (dir / "no-such-dir" / "out.png").string()},
         "",
         "no-such-dir/out.png: cannot write the PNG: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options{"--events", events};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const RunResult run = HostInto(options, c.tail.empty() ? "> /dev/null" : c.tail);
        SCOPED_TRACE(::testing::PrintToString(options) + " " + c.tail);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

// A reader of standard output that goes away, as head does, ends the run quietly with 0; the
// outputs to files are still written whole.
TEST_F(HostProgramTest, AReaderThatGoesAwayEndsTheRunQuietly) {
    if (!testsupport::HasPosixShell()) GTEST_SKIP() << kNoPosixShell;
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += R"({"type": 1, "text": "event )" + std::to_string(i) + "\"}\n";
    const std::string events = Write("many.jsonl", many).string();
    const fs::path png = dir / "out.png";
    const std::vector<std::vector<std::string>> cases = {
        {"--dump", "--png", png.string()},
        {"--trace", "-", "--png", png.string()},
        {"--png", "-", "--dump-on-exit", (dir / "exit.json").string()},
        {"--size", "640x16384", "--png", png.string()},  // the table, 16384 pixels of rows
        {"--help", "--png", png.string()},
    };
    for (const auto& outputs : cases) {
        fs::remove(png);
        std::vector<std::string> options{"--events", events};
        options.insert(options.end(), outputs.begin(), outputs.end());
        SCOPED_TRACE(::testing::PrintToString(options));
        const RunResult run = HostInto(options, "| head -c 1 >/dev/null");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        if (outputs.front() != "--help" && outputs.front() != "--png") {
            EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
        }
    }
    EXPECT_EQ(json::parse(ReadFile(dir / "exit.json"))["list"]["rows"].size(), 20000u);
}

// The same without a shell, on every platform: standard output a pipe whose reader takes one
// byte and goes, and the PNG (one large write, encoded whole first on Windows) among them.
TEST_F(HostProgramTest, AReaderThatGoesAwayAfterOneByteEndsTheRunQuietly) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const std::vector<std::vector<std::string>> cases = {
        {"--png", "-"},
        {"--size", "1280x960", "--png", "-"},
        {"--dump"},
        {"--trace", "-"},
    };
    for (const auto& outputs : cases) {
        std::vector<std::string> options{"--events", events};
        options.insert(options.end(), outputs.begin(), outputs.end());
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> entries = EnvironmentEntries("LC_ALL=C");
        entries.insert(entries.begin(), QuietLeakChecker());
        const RunResult run =
            testsupport::RunChildIntoClosingPipe(ProgramPath(), options, 1, entries);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.size(), 1u);
    }
}

// Every output file is checked before the run: one that cannot be made ends the run at once
// (exit 1, before an action fails or the module is loaded) with one line naming it, and leaves
// nothing behind.
TEST_F(HostProgramTest, OutputsThatCannotBeWrittenFailAtTheStart) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const std::string missing = (dir / "missing" / "out").string();
    fs::create_directories(dir / "folder");
    const std::string folder = (dir / "folder").string();
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--png", missing}, missing + ": cannot write the PNG: No such file or directory"},
        {{"--trace", missing}, missing + ": cannot write the trace: No such file or directory"},
        {{"--dump-on-exit", missing},
         missing + ": cannot write the exit dump: No such file or directory"},
        {{"--png", events + "/out.png"}, events + "/out.png: cannot write the PNG: "},
        {{"--png", folder}, folder + ": cannot write the PNG: "},
        {{"--png", (dir / "fine.png").string(), "--trace", missing}, missing + ": cannot write"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options{"--events", events,     "--do",
                                         "select:7", "--module", "/nonexistent/module"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(::testing::PrintToString(options));
        const RunResult run = Host(options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("nelvara-host: " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The probe beside a good output is gone again.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
}

// Run with nothing, the program says what it is and how to go on, and fails as a usage error.
TEST_F(HostProgramTest, NoArgumentsPrintAShortUsage) {
    const RunResult run = Host({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    for (const char* needed : {"Events panel", "--events FILE", "--help"}) {
        EXPECT_NE(run.err.find(needed), std::string::npos) << run.err;
    }
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 4) << run.err;
}

// A picture too large for the memory there is fails as the environment's failure and leaves
// no file; a size beyond the limit is refused before anything is allocated.
TEST_F(HostProgramTest, PngWithoutMemoryFailsCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#else
    if (!testsupport::HasPosixShell()) GTEST_SKIP() << kNoPosixShell;
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const fs::path png = dir / "big.png";
    const RunResult run =
        HostInto({"--events", events, "--size", "16384x16384", "--png", png.string()}, "",
                 "ulimit -v 800000;");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("big.png: cannot make the PNG of 16384x16384 pixels: out of memory"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
        << "only e.jsonl, stdin.txt and stderr.txt";
#endif
}

// A failed run leaves no partial file and keeps the file that was there; a run that succeeds
// replaces it whole.
TEST_F(HostProgramTest, FilesAppearWholeOrNotAtAll) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const fs::path png = Write("out.png", "old picture"), trace = Write("trace.jsonl", "old trace");
    const fs::path fresh = dir / "fresh.png";
    // An output that cannot be written: the full device, or on Windows, which has none, a file
    // in a folder that does not exist.
#ifdef _WIN32
    const std::string full = (dir / "missing" / "out").string();
#else
    const std::string full = "/dev/full";
#endif
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".part") != std::string::npos) names.push_back(name);
        }
        return names;
    };
    const std::vector<std::vector<std::string>> failing = {
        // An action that cannot be carried out (2), then another output failing (1).
        {"--png", png.string(), "--trace", trace.string(), "--do", "select:5"},
        {"--png", png.string(), "--trace", full},
        {"--png", full, "--trace", trace.string()},
        {"--png", fresh.string(), "--trace", full},
    };
    for (const auto& outputs : failing) {
        std::vector<std::string> options{"--events", events};
        options.insert(options.end(), outputs.begin(), outputs.end());
        SCOPED_TRACE(::testing::PrintToString(options));
        const RunResult run = Host(options);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(ReadFile(png), "old picture");
        EXPECT_EQ(ReadFile(trace), "old trace");
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
    const RunResult run =
        Host({"--events", events, "--png", png.string(), "--trace", trace.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
    EXPECT_EQ(ReadFile(trace).rfind("{\"call\":", 0), 0u);
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

TEST_F(HostProgramTest, VeryLongTextsSurvive) {
    const std::string longText(1 << 20, 'x');
    const json dump =
        Dump({"--events", "-", "--do", "select:0", "--do", "click:details"},
             R"({"type": 3, "text": ")" + longText + R"(", "details": ")" + longText + "\"}\n");
    EXPECT_EQ(dump["list"]["rows"][0]["cells"][2][0]["text"].get<std::string>().size(),
              longText.size());
    EXPECT_EQ(dump["messageBoxes"][0]["text"].get<std::string>().size(), 2 * longText.size() + 1);
}

std::uint32_t Opaque(Color c) {
    return 0xFF000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

TEST_F(HostProgramTest, PngToStandardOutputIsTheSameImage) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const fs::path file = dir / "panel.png";
    ASSERT_EQ(Host({"--events", events, "--do", "select:1", "--png", file.string()}).status, 0);
    const RunResult run = Host({"--events", events, "--do", "select:1", "--png", "-"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(run.out, ReadFile(file));
}

TEST_F(HostProgramTest, PngShowsBackgroundIconsSelectionAndDialog) {
    const std::string events = Write("e.jsonl", kThreeEvents).string();
    const fs::path plain = dir / "plain.png";
    RunResult run = Host(
        {"--events", events, "--size", "400x200", "--do", "select:1", "--png", plain.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const host::Image image = host::ReadPNG(plain.string());
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 200);
    const std::uint32_t background = Opaque(host::ThemeColor(kColor_WindowBackground));
    // The panel's margin below the list and the gap beside the buttons.
    EXPECT_EQ(image.At(1, 198), background);
    EXPECT_EQ(image.At(330, 150), background);
    // The first row's icon is the error decal, drawn at its own size inside the Type cell: some
    // pixel of the cell carries the decal's strongest colour.
    const host::ImagePtr decal = Bitmap::GetBitmap(kEventsErrorNormalDecal, nullptr).Image();
    ASSERT_TRUE(decal);
    std::uint32_t middle = 0;
    for (std::uint32_t pixel : decal->pixels) {
        if ((pixel >> 24) == 0xFF) middle = pixel;
    }
    ASSERT_NE(middle, 0u);
    bool iconFound = false;
    for (int y = 24; y < 42; ++y) {
        for (int x = 4; x < 44; ++x) iconFound |= image.At(x, y) == middle;
    }
    EXPECT_TRUE(iconFound);
    // The second row is selected: away from its text it is bluish, unlike the third row.
    const std::uint32_t selected = image.At(300, 50), unselected = image.At(300, 68);
    EXPECT_NE(selected, unselected);
    EXPECT_GT(selected & 0xFF, (selected >> 16) & 0xFF);
    EXPECT_EQ(unselected & 0xFF, (unselected >> 16) & 0xFF);

    const fs::path dialog = dir / "dialog.png";
    run = Host({"--events", events, "--size", "400x200", "--do", "double-click:0", "--png",
                dialog.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const host::Image withBox = host::ReadPNG(dialog.string());
    // The panel is dimmed around the dialog, and the dialog's caption bar is in the selection
    // colour at the top of a box centred on the panel.
    EXPECT_NE(withBox.At(1, 198), background);
    bool captionFound = false;
    for (int y = 0; y < 100; ++y) {
        captionFound |= withBox.At(200, y) == Opaque(host::ThemeColor(kColor_Selection));
    }
    EXPECT_TRUE(captionFound);
}

}  // namespace

// A file long enough to be read in several blocks and by several threads: the events keep the
// file's order, and of several bad lines the first in the file is named, by its number.
TEST_F(HostProgramTest, LongFilesKeepTheirOrderAndNameTheirFirstBadLine) {
    const auto line = [](std::size_t i) {
        return "{\"type\": " + std::to_string(1 + i % 3) + ", \"time\": \"2024-01-02T03:04:05\", " +
               "\"text\": \"event " + std::to_string(i) + " " + std::string(100, 'x') + "\"}\n";
    };
    std::string ordered;
    for (std::size_t i = 0; i < 20000; ++i) ordered += line(i);
    // Rows far down, in a later thread's run, show the events of their own positions.
    const json dump =
        Dump({"--events", Write("ordered.jsonl", ordered).string(), "--do", "scroll:15000"});
    const json& rows = dump["list"]["rows"];
    ASSERT_EQ(rows.size(), 20000u);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].contains("rect")) continue;
        EXPECT_NE(RowText(rows[i]).find("text:event " + std::to_string(i) + " "), std::string::npos)
            << i << ": " << RowText(rows[i]);
        ++checked;
    }
    EXPECT_GT(checked, 5u);
    EXPECT_GE(dump["list"]["firstRowInView"].get<std::size_t>(), 15000u);

    // Three 8 MB blocks and more, each parsed while the one before goes into the buffer; the
    // bad lines lie in different threads' runs and blocks.
    const auto bad = [](std::size_t i) {
        return i == 52345 || i == 69000 || i == 104000 || i == 155555;
    };
    std::string faulty;
    for (std::size_t i = 1; i <= 160000; ++i) {
        faulty += bad(i) ? "{\"type\": 1, \"text\": \"x\",}\n" : line(i);
    }
    const fs::path path = Write("faulty.jsonl", faulty);
    ASSERT_GT(fs::file_size(path), std::uintmax_t{24} << 20);
    const RunResult run = Host({"--events", path.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("faulty.jsonl:52345:25: malformed JSON"), std::string::npos) << run.err;

    // Skipped, each is named in file order and every other line is read, in order: rows in a
    // later block show the events of their own lines.
    const RunResult skipped =
        Host({"--events", path.string(), "--skip-bad-lines", "--dump", "--do", "scroll:100000"});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    EXPECT_EQ(PlacesNamed(skipped.err, path.string()), "52345:25 69000:25 104000:25 155555:25")
        << skipped.err;
    const json read = json::parse(skipped.out);
    const json& readRows = read["list"]["rows"];
    ASSERT_EQ(readRows.size(), 159996u);
    std::size_t shown = 0;
    for (std::size_t row = 0, i = 0; row < readRows.size(); ++row) {
        do ++i;
        while (bad(i));
        if (!readRows[row].contains("rect")) continue;
        EXPECT_NE(RowText(readRows[row]).find("text:event " + std::to_string(i) + " "),
                  std::string::npos)
            << row << ": " << RowText(readRows[row]);
        ++shown;
    }
    EXPECT_GT(shown, 5u);
    EXPECT_GE(read["list"]["firstRowInView"].get<std::size_t>(), 100000u);
}

// --skip-bad-lines reads a damaged file's good events, naming each bad line as a load error
// would; a file that is not UTF-8 text at all, or cannot be read, still fails.
TEST_F(HostProgramTest, SkippingBadLinesReadsTheGoodOnes) {
    const std::string good = R"({"type": 1, "text": "fine"})"
                             "\n";
    const std::string damaged = good + "{\"type\": 1, \"text\": \"x\"\n" + good +
                                std::string("\0\0\0\n", 4) + good +
                                "{\"type\": 2, \"text\": \"half";
    const fs::path path = Write("e.jsonl", damaged);
    for (const std::string& source : {path.string(), std::string("-")}) {
        SCOPED_TRACE(source);
        const RunResult run =
            Host({"--events", source, "--skip-bad-lines", "--dump"}, source == "-" ? damaged : "");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(PlacesNamed(run.err, source == "-" ? "<stdin>" : source), "2:24 4:1 6:21")
            << run.err;
        const json dump = json::parse(run.out);
        ASSERT_EQ(dump["list"]["rows"].size(), 3u);
        for (const json& row : dump["list"]["rows"]) {
            EXPECT_NE(RowText(row).find("|text:fine"), std::string::npos) << RowText(row);
        }
    }

    for (const std::string& content : {std::string("\xFF\xFE{\0\"\0\n\0", 8), std::string()}) {
        const std::string events =
            content.empty() ? (dir / "missing.jsonl").string() : Write("u.jsonl", content).string();
        const RunResult run = Host({"--events", events, "--skip-bad-lines"});
        EXPECT_EQ(run.status, 2) << events;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// A line past the longest is a bad line like any other, from a file or standard input: it fails
// a strict read with one line naming it and is skipped where bad lines are; an input with no
// line feed at all ends so too, however endless it is.
TEST_F(HostProgramTest, ALineLongerThanTheLongestIsABadLine) {
    constexpr std::size_t kLongest = std::size_t{64} << 20;
    const std::string good = R"({"type": 1, "text": "fine"})"
                             "\n";
    const std::string content =
        good + "{\"type\": 1, \"text\": \"" + std::string(kLongest, 'x') + "\"}\n" + good;
    const fs::path path = Write("long.jsonl", content);
    const std::string problem = ": line longer than 67108864 bytes";
    for (const std::string& source : {path.string(), std::string("-")}) {
        SCOPED_TRACE(source);
        const std::string name = source == "-" ? "<stdin>" : source;
        const std::string input = source == "-" ? content : "";
        const RunResult strict = Host({"--events", source, "--dump"}, input);
        EXPECT_EQ(strict.status, 2);
        // Not compared as text: a failure would print the long line.
        EXPECT_TRUE(strict.out.empty()) << strict.out.size() << " bytes on standard output";
        EXPECT_EQ(strict.err, "nelvara-host: " + name + ":2" + problem + "\n");
        const RunResult skipped = Host({"--events", source, "--skip-bad-lines", "--dump"}, input);
        ASSERT_EQ(skipped.status, 0) << skipped.err;
        EXPECT_EQ(skipped.err, "nelvara-host: " + name + ":2" + problem + "\n");
        EXPECT_EQ(json::parse(skipped.out)["list"]["rows"].size(), 2u);
    }
    // A bad line before the long one, its block still being parsed while the long line is
    // read on: the bad line is named first, and alone in a strict read.
    const fs::path both = Write("both.jsonl", "{\"type\": 1,}\n" + content.substr(good.size()));
    const std::string bad = "nelvara-host: " + both.string() +
                            ":1:12: malformed JSON: syntax error while parsing object key - "
                            "unexpected '}'; expected string literal\n";
    const RunResult strict = Host({"--events", both.string(), "--dump"});
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err, bad) << strict.err.substr(0, 200);
    const RunResult skipped = Host({"--events", both.string(), "--skip-bad-lines", "--dump"});
    ASSERT_EQ(skipped.status, 0) << skipped.err.substr(0, 200);
    EXPECT_EQ(skipped.err, bad + "nelvara-host: " + both.string() + ":2" + problem + "\n");
    EXPECT_EQ(json::parse(skipped.out)["list"]["rows"].size(), 1u);
#ifndef _WIN32
    const RunResult endless = Host({"--events", "/dev/zero"});
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err, "nelvara-host: /dev/zero:1" + problem + "\n");
    // A device cannot be followed at all.
    const RunResult followed = Host({"--events", "/dev/zero", "--follow"});
    EXPECT_EQ(followed.status, 2);
    EXPECT_EQ(followed.err,
              "nelvara-host: /dev/zero: cannot follow the events file: it is a device or a socket "
              "(files, FIFOs and standard input can be followed)\n");
#endif
}

// Standard input is followed as it arrives, its bad lines named and skipped; once it has ended
// (its last line needing no line feed) the run ends too, with every row printed and dumped.
TEST_F(HostProgramTest, FollowedStandardInputEndsWithItsEnd) {
    const fs::path dump = dir / "exit.json";
    const RunResult run = Host({"--events", "-", "--follow", "--dump-on-exit", dump.string()},
                               R"({"type": 1, "text": "first"})"
                               "\n{\"type\": 1, \"text\": 5}\n"
                               R"({"type": 3, "text": "last, no line feed"})");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PlacesNamed(run.err, "<stdin>"), "2:13") << run.err;
    EXPECT_NE(run.out.find("first"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("last, no line feed"), std::string::npos) << run.out;
    const json document = json::parse(ReadFile(dump));
    ASSERT_EQ(document["list"]["rows"].size(), 2u);
    EXPECT_EQ(document["list"]["rows"][1]["cells"][2][0]["text"], "last, no line feed");
}
