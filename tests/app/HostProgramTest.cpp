// The host program run as a user runs it: small events files in, its exit status, standard
// output and error, dump, trace and PNG checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/draw/Bitmap.h"
#include "host/draw/ColorManager.h"
#include "host/draw/Renderer.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using RunResult = testsupport::ChildRun;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path ProgramPath() {
    const std::string program = testsupport::ProgramFileName("nelvara-host");
    if (const char* dir = std::getenv("NELVARA_BIN"); dir && *dir) return fs::path(dir) / program;
    return testsupport::SelfPath().parent_path() / program;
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

    // Runs the program with arguments, standard input from stdinText.
    RunResult Host(const std::vector<std::string>& arguments, const std::string& stdinText = "") {
        return testsupport::RunChild(ProgramPath(), arguments, stdinText);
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
        EXPECT_EQ(details["command"], 15002);
        EXPECT_EQ(details["enabled"], false);
        EXPECT_EQ(details["rect"].dump(),
                  "[" + std::to_string(width - 84) + ",3," + std::to_string(width - 4) + ",24]");
        EXPECT_EQ(Control(dump, "button", 1)["command"], 15001);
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
    EXPECT_NE(squeezed.find("\n Type Time Event\n"), std::string::npos) << run.out;
    EXPECT_NE(squeezed.find("\n* error 12/31/24 23:59:07 AB\n"), std::string::npos) << run.out;
    EXPECT_NE(squeezed.find("\n warning 01/02/24 03:04:05 low disk\n"), std::string::npos);
    EXPECT_NE(squeezed.find("\n odd \xEF\xBF\xBD code\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n[Event Details]\nAB\nCD\n"), std::string::npos);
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
    EXPECT_GE(getBuffer, 1u);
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
        {good + "{\"type\": 1, \"text\": \"x\"\n", {}, "e.jsonl:2: malformed JSON"},
        {good + good + "{\"type\": 1, \"text\": \"caf\xC3\"}\n", {}, "e.jsonl:3: invalid UTF-8"},
        {"{\"type\": \"3\", \"text\": \"x\"}\n",
         {},
         "e.jsonl:1: field \"type\" must be a 32-bit integer"},
        {"{\"type\": 4294967296, \"text\": \"x\"}\n", {}, "e.jsonl:1: field \"type\""},
        {"{\"type\": 1, \"text\": 5}\n", {}, "e.jsonl:1: field \"text\" must be a string"},
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-02-30T00:00:00\"}\n",
         {},
         "e.jsonl:1: field \"time\" is not an ISO 8601 local time"},
        {"{\"type\": 1, \"text\": \"x\", \"time\": \"2024-01-01 10:00:00\"}\n",
         {},
         "e.jsonl:1: field \"time\""},
        {"[1, 2]\n", {}, "e.jsonl:1: expected a JSON object"},
        {"{\"type\": 1, \"text\": \"bad \\q\"}\n", {}, "e.jsonl:1: bad escape"},
        {good, {"--do", "wiggle:3"}, "unknown action \"wiggle\""},
        {good, {"--do", "select:one"}, "not a row position"},
        {good, {"--do", "report:{\"type\": 1}"}, "--do report: missing field \"text\""},
        {good, {"--size", "0x10"}, "--size"},
        {good, {"--bogus"}, "unknown option --bogus"},
        {"", {"--events", "/nonexistent/events.jsonl"}, "/nonexistent/events.jsonl: cannot read"},
        {good, {"--module", "/nonexistent/libnelvara.so"}, "/nonexistent/libnelvara.so"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options;
        if (!c.content.empty()) options = {"--events", Write("e.jsonl", c.content).string()};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const fs::path png = dir / "out.png";
        const fs::path trace = dir / "out-trace.jsonl";
        fs::remove(png);
        options.insert(options.end(), {"--png", png.string(), "--dump"});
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

TEST_F(HostProgramTest, PngShowsBackgroundIconsSelectionAndDialog) {
    if (!host::HasRenderer()) GTEST_SKIP() << "this build has no renderer (no cairo or pango)";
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
