// The program in its window as a person uses it: started on a virtual X server of its own,
// driven with xdotool, looked at in screenshots at known points, and checked in the document it
// dumps as it closes. Points come from a headless --dump of the same panel, as a script would
// take them, and are taken from the window's client area wherever the window is.
//
// With NELVARA_WINDOWS_HOST naming nelvara-host.exe (and NELVARA_WINE the Wine loader), the same
// cases drive the Windows program under Wine on the display in DISPLAY, which Wine's X11 driver
// shows its windows on.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/PanelCommands.h"
#include "tests/app/window/WindowManagerView.h"
#include "tests/support/ProgramTestHelpers.h"

namespace {

using testsupport::Eventually;
using testsupport::ReadFile;
using testsupport::ShellQuote;

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// The colours the host draws with, as they show on the screen.
struct RGB {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};
constexpr RGB kListBackground{0xfa, 0xfa, 0xfa};
constexpr RGB kSelectedRow{0xb8, 0xd4, 0xf5};
constexpr RGB kHighlight{0x3b, 0x7d, 0xd8};  // the focus mark, the open list's current item
constexpr RGB kPressedButton{0xc8, 0xcc, 0xd4};
constexpr RGB kScrollbarTrack{0xe6, 0xe6, 0xe6};
constexpr RGB kScrollbarThumb{0x9c, 0x9c, 0x9c};

std::ostream& operator<<(std::ostream& out, const RGB& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

fs::path BinaryDirectory() {
    if (const char* dir = std::getenv("NELVARA_BIN"); dir && *dir) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// The Windows program and the loader that runs it, when the cases run under Wine.
struct WineProgram {
    std::string loader;
    std::string program;
};
std::optional<WineProgram> UnderWine() {
    const char* program = std::getenv("NELVARA_WINDOWS_HOST");
    if (!program || !*program) return std::nullopt;
    const char* loader = std::getenv("NELVARA_WINE");
    return WineProgram{loader && *loader ? loader : "wine", program};
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    int originX = 0, originY = 0;  // the client area's top-left corner on the screen

    // The pixel at (x, y) of the window's client area.
    RGB At(int x, int y) const {
        x += originX;
        y += originY;
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        const std::uint32_t p = argb[static_cast<std::size_t>(y) * width + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    // Pixels in [left, right) x [top, bottom) of none of the given colours.
    int CountOther(int left, int top, int right, int bottom, std::vector<RGB> colours) const {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const RGB c = At(x, y);
                if (std::find(colours.begin(), colours.end(), c) == colours.end()) ++count;
            }
        }
        return count;
    }
};

// A virtual X server for the suite: Xvfb on a display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buffer[32] = {};
        std::string number;
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            number.append(buffer, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (!number.empty()) name = ":" + number;
    }
    ~VirtualDisplay() { Stop(); }
    // The server goes away, as one that is shut down does.
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    const std::string& Name() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};

// count short events "event 0", "event 1", ... of types 1, 2, 3 in turn from firstType; the
// even ones have details.
// The prefix's screen at dpi dots an inch while it lives: Wine reads LogPixels as its server
// starts, so the server is started afresh both ways.
class ScreenDpi {
public:
    ScreenDpi(const WineProgram& wine, int dpi) : wine(wine) {
        Run(" reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " +
            std::to_string(dpi) + " /f");
    }
    ~ScreenDpi() { Run(" reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f"); }

private:
    void Run(const std::string& reg) {
        std::system((ShellQuote(wine.loader) + reg + " >/dev/null 2>&1 </dev/null").c_str());
        // The prefix's services start again with the server; started from here, they hold
        // no pipe of a later run open.
        std::system("wineserver -k; wineserver -p </dev/null >/dev/null 2>&1");
        std::system((ShellQuote(wine.loader) + " wineboot >/dev/null 2>&1 </dev/null").c_str());
    }
    WineProgram wine;
};

std::string Events(int count, int firstType = 1) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += R"({"type": )" + std::to_string(1 + (firstType - 1 + i) % 3) +
                 R"(, "time": "2024-12-31T10:00:)" + (i < 10 ? "0" : "") + std::to_string(i % 60) +
                 R"(", "text": "event )" + std::to_string(i) + "\"" +
                 (i % 2 == 0 ? R"(, "details": "details of )" + std::to_string(i) + "\"" : "") +
                 "}\n";
    }
    return lines;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Wine's windows go to the display its prefix's server already shows.
        if (!UnderWine()) {
            display = new VirtualDisplay();
            ::setenv("DISPLAY", display->Name().c_str(), 1);
        }
        ::setenv("GTK_A11Y", "none", 1);
        ::setenv("GSK_RENDERER", "cairo", 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::setenv("NELVARA_WINDOW_READY", "1", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }

    void SetUp() override {
        if (display) {
            ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
            ::setenv("DISPLAY", display->Name().c_str(), 1);
        } else {
            const char* shown = std::getenv("DISPLAY");
            ASSERT_TRUE(shown && *shown) << "the Windows program needs DISPLAY";
        }
        dir = fs::temp_directory_path() /
              ("nelvara-window-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (program > 0) {
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    fs::path Write(const std::string& name, const std::string& content,
                   std::ios::openmode mode = std::ios::trunc) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary | mode) << content;
        return path;
    }

    std::string Program() const {
        if (wine) return wine->program;
        return (BinaryDirectory() / "nelvara-host").string();
    }
    // The program's command line, up to its arguments.
    std::vector<std::string> Command() const {
        if (wine) return {wine->loader, wine->program};
        return {Program()};
    }

    // The panel as the window will open it, from a headless run with the same arguments.
    json Layout(const std::vector<std::string>& arguments) {
        std::string command;
        for (const auto& part : Command())
            command += (command.empty() ? "" : " ") + ShellQuote(part);
        for (const auto& argument : arguments) command += " " + ShellQuote(argument);
        return json::parse(Output(command + " --dump"));
    }

    // Starts the program in its window, its standard input from input when given, and waits
    // until its first paint is on the screen.
    void Start(std::vector<std::string> arguments, int input = -1) {
        // A run before this one in the same test left its paints in the file.
        paintedSeen = 0;
        fs::remove(dir / "err.txt");
        arguments.insert(arguments.begin(), "--window");
        arguments.push_back("--dump-on-exit");
        arguments.push_back((dir / "exit.json").string());
        program = ::fork();
        if (program == 0) {
            const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (input >= 0) ::dup2(input, 0);
            std::vector<std::string> command = Command();
            command.insert(command.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (auto& part : command) argv.push_back(part.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ASSERT_TRUE(WaitForPaint("")) << Err();
        FindOrigin();
    }

    // Where the client area is on the screen: GTK's window shows its panel at the screen's
    // corner, Wine's X window is the client area of a Win32 window that the system placed.
    void FindOrigin() {
        originX = originY = 0;
        if (!wine) return;
        const Geometry window = WindowGeometry("^Events");
        originX = window.x;
        originY = window.y;
    }
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The screen rectangle of the first window whose name matches pattern.
    Geometry WindowGeometry(const std::string& pattern) {
        std::istringstream shell(Output("xdotool search --onlyvisible --name " +
                                        ShellQuote(pattern) +
                                        " getwindowgeometry --shell 2>/dev/null"));
        Geometry geometry;
        for (std::string line; std::getline(shell, line);) {
            const auto value = [&] { return std::stoi(line.substr(line.find('=') + 1)); };
            if (line.rfind("X=", 0) == 0) geometry.x = value();
            if (line.rfind("Y=", 0) == 0) geometry.y = value();
            if (line.rfind("WIDTH=", 0) == 0) geometry.width = value();
            if (line.rfind("HEIGHT=", 0) == 0) geometry.height = value();
        }
        return geometry;
    }
    // The xdotool command that puts the pointer on (x, y) of the client area.
    std::string MoveTo(int x, int y) const {
        return "mousemove " + std::to_string(x + originX) + " " + std::to_string(y + originY);
    }

    // Waits for "painted WxH" (any size for an empty size), counting only new lines.
    bool WaitForPaint(const std::string& size) {
        const bool seen = Eventually(
            [&] {
                const std::string err = Err();
                const auto at = err.find("painted " + size, paintedSeen);
                if (at == std::string::npos) return false;
                paintedSeen = err.find('\n', at);
                return true;
            },
            wine ? 30s : 5s);  // a Wine server that has just started takes its time
        return seen;
    }

    std::string Err() const { return ReadFile(dir / "err.txt"); }

    void Xdo(const std::string& arguments) {
        EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }
    // The windows whose name matches pattern.
    std::string Windows(const std::string& pattern) {
        return Output("xdotool search --onlyvisible --name " + ShellQuote(pattern) +
                      " 2>/dev/null");
    }
    // The first window whose name matches pattern; 0 when there is none.
    unsigned long WindowID(const std::string& pattern) {
        return std::strtoul(Windows(pattern).c_str(), nullptr, 10);
    }
    // Double-clicks a row and waits for its details box.
    void OpenDetails(const json& row) {
        // The pointer comes from outside the window, so that a new window hears it arrive.
        Xdo("mousemove 1270 1010 " + MoveTo(CentreX(row["rect"]), CentreY(row["rect"])) +
            " click --repeat 2 --delay 60 1");
        ASSERT_TRUE(Eventually([&] { return !Windows("^Event Details$").empty(); })) << Err();
    }
    void Click(const json& rect, const std::string& before = "", const std::string& after = "") {
        Xdo(before + " " + MoveTo(CentreX(rect), CentreY(rect)) + " click 1 " + after);
    }
    // Keys to the window named so, which takes the keyboard first. The keys go in a call of
    // their own: a key that closes the window leaves xdotool failing on the window it had.
    void Keys(const std::string& keys, const std::string& window = "^Events") {
        Xdo("search --onlyvisible --name " + ShellQuote(window) + " windowfocus --sync");
        Xdo("key " + keys);
    }

    Shot Screenshot() {
        const fs::path path = dir / "shot.png";
        EXPECT_EQ(std::system(("import -window root " + ShellQuote(path.string())).c_str()), 0);
        Shot shot;
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(surface);
            shot.originX = originX;
            shot.originY = originY;
            shot.width = cairo_image_surface_get_width(surface);
            shot.height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            for (int y = 0; y < shot.height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
                shot.argb.insert(shot.argb.end(), row, row + shot.width);
            }
        }
        cairo_surface_destroy(surface);
        return shot;
    }
    // Screenshots until condition holds of one, or the time is up.
    bool Shows(const std::function<bool(const Shot&)>& condition) {
        return Eventually([&] { return condition(Screenshot()); });
    }

    // Ctrl+Q, then the exit status and the document dumped on exit.
    int Quit() {
        Keys("ctrl+q");
        return Finish();
    }
    int Finish() {
        int status = -1;
        const bool ended =
            Eventually([&] { return ::waitpid(program, &status, WNOHANG) == program; }, 10s);
        if (!ended) return -1;
        program = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    json ExitDump() { return json::parse(ReadFile(dir / "exit.json")); }

    // The window's title, and the number of held events it shows (0 without "(M new)").
    std::string Title() {
        std::string title = Output(
            "xdotool search --onlyvisible --name '^Events' getwindowname "
            "2>/dev/null");
        while (!title.empty() && title.back() == '\n') title.pop_back();
        return title;
    }
    static long HeldInTitle(const std::string& title) {
        std::smatch match;
        static const std::regex held(R"(\((\d+) new)");
        return std::regex_search(title, match, held) ? std::stol(match[1]) : 0;
    }
    // The number in "live: N events reported".
    long Reported() const {
        const std::string err = Err();
        const auto at = err.find("live: ");
        return at == std::string::npos ? -1 : std::stol(err.substr(at + 6));
    }

    static int CentreX(const json& rect) { return (rect[0].get<int>() + rect[2].get<int>()) / 2; }
    static int CentreY(const json& rect) { return (rect[1].get<int>() + rect[3].get<int>()) / 2; }
    // A point in the empty right part of a row, which shows the row's background.
    static std::pair<int, int> RowBackground(const json& row) {
        return {row["rect"][2].get<int>() - 30, CentreY(row["rect"])};
    }
    static const json& Control(const json& dump, int command) {
        for (const json& control : dump["controls"]) {
            if (control.value("command", 0) == command) return control;
        }
        throw std::runtime_error("no control " + std::to_string(command));
    }
    static std::vector<int> SelectedRows(const json& dump) {
        std::vector<int> selected;
        int index = 0;
        for (const json& row : dump["list"]["rows"]) {
            if (row["selected"].get<bool>()) selected.push_back(index);
            ++index;
        }
        return selected;
    }

    static inline VirtualDisplay* display = nullptr;
    const std::optional<WineProgram> wine = UnderWine();
    int originX = 0, originY = 0;
    fs::path dir;
    pid_t program = -1;
    std::size_t paintedSeen = 0;
};

constexpr int kDetailsCommand = app::kEventsDetailsCommand;
constexpr int kClearAllCommand = app::kEventsClearAllCommand;
constexpr int kErrorItemCommand = app::kEventsShowErrorsCommand;

TEST_F(WindowTest, ClicksSelectARangeAndADoubleClickOpensAModalDetailsBox) {
    const std::string events = Write("events.jsonl", Events(6)).string();
    const json layout = Layout({"--events", events});
    const json& rows = layout["list"]["rows"];
    Start({"--events", events});
    EXPECT_NE(Windows("^Events \u2014 6 events$"), "");

    Click(rows[1]["rect"]);
    Click(rows[3]["rect"], "keydown shift", "keyup shift");
    EXPECT_TRUE(Shows([&](const Shot& shot) {
        for (int i = 0; i < 5; ++i) {
            const auto [x, y] = RowBackground(rows[i]);
            const bool selected = i >= 1 && i <= 3;
            if (shot.At(x, y) != (selected ? kSelectedRow : kListBackground)) return false;
        }
        return true;
    }));

    // A double click on a row with details opens the box over the window: its middle is over
    // the list, where the list no longer shows.
    const Shot before = Screenshot();
    Xdo(MoveTo(CentreX(rows[4]["rect"]), CentreY(rows[4]["rect"])) +
        " click --repeat 2 --delay 60 1");
    ASSERT_TRUE(Eventually([&] { return !Windows("^Event Details$").empty(); })) << Err();
    const Geometry box = WindowGeometry("^Event Details$");
    const int bx = box.x + box.width / 2 - originX, by = box.y + box.height / 2 - originY;
    const json& list = layout["list"]["rect"];
    EXPECT_TRUE(bx > list[0].get<int>() && bx < list[2].get<int>() && by > list[1].get<int>() &&
                by < list[3].get<int>())
        << "the box's middle at " << bx << "," << by;
    EXPECT_TRUE(Shows([&](const Shot& shot) { return shot.At(bx, by) != before.At(bx, by); }));
    // Enter closes it.
    Keys("Return", "^Event Details$");
    EXPECT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(SelectedRows(dump), std::vector<int>{4});
    ASSERT_EQ(dump["messageBoxes"].size(), 1u);
    EXPECT_EQ(dump["messageBoxes"][0]["text"], "event 4\ndetails of 4");
}

TEST_F(WindowTest, ThePopupOpensItsListAndErrorFiltersTheRows) {
    const std::string events = Write("events.jsonl", Events(9)).string();
    const json layout = Layout({"--events", events, "--edition", "13"});
    json popup;
    for (const json& control : layout["controls"]) {
        if (control["kind"] == "popup") popup = control;
    }
    ASSERT_FALSE(popup.is_null());
    int error = -1;
    for (std::size_t i = 0; i < popup["items"].size(); ++i) {
        if (popup["items"][i]["command"] == kErrorItemCommand) error = static_cast<int>(i);
    }
    ASSERT_GE(error, 0);
    Start({"--events", events, "--edition", "13"});

    // The list opens under the popup with its current item ("Show all") lit.
    Click(popup["rect"]);
    const int left = popup["rect"][0].get<int>() + 3;
    const int top = popup["rect"][3].get<int>() + 1;
    EXPECT_TRUE(Shows([&](const Shot& shot) { return shot.At(left, top + 4) == kHighlight; }));
    Xdo(MoveTo(left + 20, top + 18 * error + 9) + " click 1");
    EXPECT_TRUE(Shows([&](const Shot& shot) { return shot.At(left, top + 4) != kHighlight; }));

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(dump["list"]["rows"].size(), 3u);
    for (const json& row : dump["list"]["rows"]) {
        EXPECT_EQ(row["cells"][0][0]["decal"], "kEventsErrorNormalDecal") << row.dump();
    }
    const auto popupAtExit = std::find_if(dump["controls"].begin(), dump["controls"].end(),
                                          [](const json& c) { return c["kind"] == "popup"; });
    EXPECT_EQ((*popupAtExit)["selected"], error);
}

TEST_F(WindowTest, ClearAllLooksPressedWhileHeldAndClearsOnRelease) {
    const std::string events = Write("events.jsonl", Events(4)).string();
    const json layout = Layout({"--events", events});
    const json& clear = Control(layout, kClearAllCommand)["rect"];
    Start({"--events", events});
    const int x = clear[0].get<int>() + 6, y = CentreY(clear);
    Xdo(MoveTo(CentreX(clear), y) + " mousedown 1");
    EXPECT_TRUE(Shows([&](const Shot& shot) { return shot.At(x, y) == kPressedButton; }));
    Xdo("mouseup 1");
    const json& firstRow = layout["list"]["rows"][0]["rect"];
    EXPECT_TRUE(Shows([&](const Shot& shot) {
        // No icon, time or text left in the first row.
        return shot.At(x, y) != kPressedButton &&
               shot.CountOther(firstRow[0].get<int>() + 4, firstRow[1].get<int>(),
                               firstRow[2].get<int>() - 4, firstRow[3].get<int>(),
                               {kListBackground}) == 0;
    }));
    EXPECT_NE(Windows("^Events \u2014 0 events$"), "");
    ASSERT_EQ(Quit(), 0) << Err();
    EXPECT_TRUE(ExitDump()["list"]["rows"].empty());
}

TEST_F(WindowTest, TheWheelScrollsAndResizingLaysThePanelOutAgain) {
    const std::string events = Write("events.jsonl", Events(40)).string();
    const json layout = Layout({"--events", events});
    const json& list = layout["list"]["rect"];
    Start({"--events", events});
    // The vertical bar runs down the list's right edge; its thumb starts at the top.
    const int barX = list[2].get<int>() - 6, trackTop = list[1].get<int>() + 20 + 3;
    EXPECT_EQ(Screenshot().At(barX, trackTop), kScrollbarThumb);
    Click(layout["list"]["rows"][2]["rect"]);
    Xdo("click 5 click 5");
    EXPECT_TRUE(
        Shows([&](const Shot& shot) { return shot.At(barX, trackTop) == kScrollbarTrack; }));

    Xdo("search --onlyvisible --name '^Events' windowsize %1 800 300");
    ASSERT_TRUE(WaitForPaint("800x300")) << Err();
    const json wide = Layout({"--events", events, "--size", "800x300"});
    const json& wideList = wide["list"]["rect"];
    const Shot shot = Screenshot();
    const int wideBar = wideList[2].get<int>() - 6;
    EXPECT_TRUE(shot.At(wideBar, wideList[1].get<int>() + 30) == kScrollbarTrack ||
                shot.At(wideBar, wideList[1].get<int>() + 30) == kScrollbarThumb);

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(dump["size"], json::array({800, 300}));
    EXPECT_EQ(dump["list"]["firstRowInView"], 6);
    EXPECT_EQ(SelectedRows(dump), std::vector<int>{2});
}

TEST_F(WindowTest, KeysMoveTheSelectionAndTheFocusAndOpenDetails) {
    const std::string events = Write("events.jsonl", Events(6)).string();
    const json layout = Layout({"--events", events});
    const json& list = layout["list"]["rect"];
    const json& details = Control(layout, kDetailsCommand)["rect"];
    Start({"--events", events});
    // The list has the focus mark from the start.
    EXPECT_EQ(Screenshot().At(list[0].get<int>() + 3, CentreY(list)), kHighlight);

    Keys("Down Down shift+Down End Home");
    Keys("Return");
    ASSERT_TRUE(Eventually([&] { return !Windows("^Event Details$").empty(); })) << Err();
    Keys("Escape", "^Event Details$");
    ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));

    // Tab takes the focus to Details..., enabled now; Space presses it.
    Keys("Tab");
    EXPECT_TRUE(Shows([&](const Shot& shot) {
        return shot.At(details[0].get<int>() + 3, CentreY(details)) == kHighlight &&
               shot.At(list[0].get<int>() + 3, CentreY(list)) != kHighlight;
    }));
    Keys("space");
    ASSERT_TRUE(Eventually([&] { return !Windows("^Event Details$").empty(); })) << Err();
    Keys("Return", "^Event Details$");
    ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(SelectedRows(dump), std::vector<int>{0});
    EXPECT_EQ(dump["messageBoxes"].size(), 2u);
}

// Lines appended to the file become rows; while a box is open the host holds its queue, so the
// row for a line that arrives then appears once the box has closed.
TEST_F(WindowTest, FollowingAFileAddsRowsAndABoxHoldsThemBack) {
    const fs::path file = Write("events.jsonl", Events(7, 2));
    const json layout = Layout({"--events", file.string(), "--size", "640x300"});
    Start({"--events", file.string(), "--size", "640x300", "--follow"});
    const auto rowTop = [&](int i) {
        return layout["list"]["rows"][0]["rect"][1].get<int>() + 18 * i;
    };
    // The row's icon and the start of its time: left of a box centred over the window.
    const auto rowShown = [&](const Shot& shot, int i) {
        return shot.CountOther(8, rowTop(i) + 2, 90, rowTop(i) + 16, {kListBackground}) > 20;
    };

    Write("events.jsonl",
          R"({"type": 3, "text": "followed"})"
          "\n",
          std::ios::app);
    EXPECT_TRUE(Eventually([&] { return !Windows("^Events \u2014 8 events$").empty(); }));
    EXPECT_TRUE(Shows([&](const Shot& shot) { return rowShown(shot, 7); }));

    // Row 0 has details; the box covers the middle of the window, not rows 8 and 9's left end.
    Xdo(MoveTo(100, rowTop(0) + 9) + " click --repeat 2 --delay 60 1");
    ASSERT_TRUE(Eventually([&] { return !Windows("^Event Details$").empty(); })) << Err();
    Write("events.jsonl",
          R"({"type": 3, "text": "while the box is open"})"
          "\n",
          std::ios::app);
    EXPECT_TRUE(
        Eventually([&] { return !Windows("^Events \u2014 9 events \\(1 new\\)$").empty(); }));
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(rowShown(Screenshot(), 8));
    // The double-clicked row stays selected once the box is closed, and holds the row back
    // until Escape lets it in.
    Keys("Return", "^Event Details$");
    std::this_thread::sleep_for(700ms);
    EXPECT_FALSE(rowShown(Screenshot(), 8));
    Keys("Escape");
    EXPECT_TRUE(Shows([&](const Shot& shot) { return rowShown(shot, 8); }));
    EXPECT_TRUE(Eventually([&] { return !Windows("^Events \u2014 9 events$").empty(); }));

    // A bad line is reported as a load error would be and skipped; the window stays, and its
    // title counts the line.
    Write("events.jsonl", "{\"type\": \"loud\", \"text\": \"x\"}\n", std::ios::app);
    EXPECT_TRUE(Eventually([&] { return Err().find(file.string() + ":10:") != std::string::npos; }))
        << Err();
    EXPECT_TRUE(Eventually(
        [&] { return !Windows("^Events \u2014 9 events \\(1 line skipped\\)$").empty(); }));

    ASSERT_EQ(Quit(), 0) << Err();
    EXPECT_EQ(ExitDump()["list"]["rows"].size(), 9u);
}

TEST_F(WindowTest, LivePluginsReportIntoTheWindowAndNothingIsLost) {
    Start({"--live", "400:3"});
    EXPECT_TRUE(Eventually([&] { return Windows("^Events \u2014 0 events$").empty(); }));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(Quit(), 0) << Err();
    const std::string err = Err();
    const auto at = err.find("live: ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::size_t reported = std::stoul(err.substr(at + 6));
    EXPECT_GT(reported, 0u);
    EXPECT_EQ(ExitDump()["list"]["rows"].size(), reported);
}

// A plug-in written against the plug-in header alone, built for the program's system, reporting
// 10,000 events from each of 4 threads into the open window: once they are all reported, the
// window is closed (by SIGTERM, and by Ctrl+Q, the Windows program's only way) and every one is
// a row of the exit dump, with what the plug-in reported while stopping, none held back.
TEST_F(WindowTest, EveryReportOfAPluginFromFourThreadsIsARowAtTheExit) {
    const fs::path plugins =
        wine ? fs::path(wine->program).parent_path() / "plugins" : BinaryDirectory() / "plugins";
    const std::string plugin =
        (plugins / (wine ? "nelvara-test-plugin-a.dll" : "nelvara-test-plugin-a.so")).string();
    const fs::path done = dir / "done.txt";
    ::setenv("NELVARA_TEST_PLUGIN_THREADS", "4", 1);
    ::setenv("NELVARA_TEST_PLUGIN_EVENTS", "10000", 1);
    ::setenv("NELVARA_TEST_PLUGIN_DONE", done.c_str(), 1);
    struct Close {
        const char* name;
        std::function<void()> close;
    };
    std::vector<Close> closes{{"Ctrl+Q", [&] { Keys("ctrl+q"); }}};
    if (!wine) closes.push_back({"SIGTERM", [&] { ::kill(program, SIGTERM); }});
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        fs::remove(done);
        Start({"--plugin", plugin});
        ASSERT_TRUE(Eventually([&] { return fs::exists(done); }, 60s)) << Err();
        EXPECT_EQ(ReadFile(done), "0\n");
        c.close();
        ASSERT_EQ(Finish(), 0) << Err();
        const json dump = ExitDump();
        EXPECT_EQ(dump["heldEvents"], 0);
        EXPECT_EQ(dump["list"]["rows"].size(), 40001u);
    }
    ::unsetenv("NELVARA_TEST_PLUGIN_DONE");
}

// On a screen of 144 dots an inch the panel keeps its size in view units and takes half as
// many pixels again; the pointer's pixels are view units again for the panel.
TEST_F(WindowTest, AScaledScreenShowsThePanelAtItsScale) {
    if (!wine) GTEST_SKIP() << "the monitor's scale is the Windows window's";
    const std::string events = Write("events.jsonl", Events(6)).string();
    const json layout = Layout({"--events", events});
    const json& rows = layout["list"]["rows"];
    const ScreenDpi dpi(*wine, 144);
    Start({"--events", events});
    const Geometry window = WindowGeometry("^Events");
    EXPECT_EQ(window.width, 960);
    EXPECT_EQ(window.height, 360);

    const auto scaled = [](int units) { return units * 3 / 2; };
    Xdo(MoveTo(scaled(CentreX(rows[2]["rect"])), scaled(CentreY(rows[2]["rect"]))) + " click 1");
    EXPECT_TRUE(Shows([&](const Shot& shot) {
        for (int i = 1; i <= 3; ++i) {
            const auto [x, y] = RowBackground(rows[i]);
            if (shot.At(scaled(x), scaled(y)) != (i == 2 ? kSelectedRow : kListBackground)) {
                return false;
            }
        }
        return true;
    }));

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(dump["size"], json::array({640, 240}));
    EXPECT_EQ(SelectedRows(dump), std::vector<int>{2});
}

TEST_F(WindowTest, SignalsCloseTheWindowInOrder) {
    if (wine) GTEST_SKIP() << "a Windows program has no SIGTERM to close its window on";
    const std::string events = Write("events.jsonl", Events(3)).string();
    Start({"--events", events});
    ::kill(program, SIGTERM);
    ASSERT_EQ(Finish(), 0) << Err();
    EXPECT_EQ(ExitDump()["list"]["rows"].size(), 3u);
}

// A clicked row stays selected while plug-ins go on reporting: the title counts what waits, and
// at exit the list is as the user last saw it, the dump counting the rest.
TEST_F(WindowTest, ASelectedRowHoldsLiveEventsBackThroughTheExit) {
    const std::string events = Write("events.jsonl", Events(3)).string();
    const json layout = Layout({"--events", events, "--size", "640x400"});
    const json& rows = layout["list"]["rows"];
    Start({"--events", events, "--size", "640x400", "--live", "4"});
    Click(rows[0]["rect"]);
    std::this_thread::sleep_for(2500ms);
    const auto [x, y] = RowBackground(rows[0]);
    EXPECT_EQ(Screenshot().At(x, y), kSelectedRow);
    EXPECT_GE(HeldInTitle(Title()), 5) << Title();

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(SelectedRows(dump), std::vector<int>{0});
    EXPECT_EQ(Control(dump, kDetailsCommand)["enabled"], true);
    const long held = dump["heldEvents"].get<long>();
    EXPECT_GT(held, 0);
    EXPECT_EQ(static_cast<long>(dump["list"]["rows"].size()) + held, 3 + Reported()) << Err();
}

// Escape, a click below the last row and a ctrl-click on the selected row each let go of the
// selection: what was held arrives, and at exit the list holds every event.
TEST_F(WindowTest, LettingGoOfTheSelectionLetsHeldEventsIn) {
    const std::string events = Write("events.jsonl", Events(3)).string();
    const json layout = Layout({"--events", events, "--size", "640x400"});
    const json& rows = layout["list"]["rows"];
    const json& list = layout["list"]["rect"];
    const std::string below =
        std::to_string(CentreX(list)) + " " + std::to_string(list[3].get<int>() - 20);
    const struct {
        const char* name;
        std::function<void()> gesture;
    } gestures[] = {
        {"Escape", [&] { Keys("Escape"); }},
        {"a click below the rows", [&] { Xdo("mousemove " + below + " click 1"); }},
        {"ctrl-click", [&] { Click(rows[0]["rect"], "keydown ctrl", "keyup ctrl"); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        // Each run starts on outputs of its own.
        fs::remove(dir / "err.txt");
        paintedSeen = 0;
        Start({"--events", events, "--size", "640x400", "--live", "4"});
        Click(rows[0]["rect"]);
        ASSERT_TRUE(Eventually([&] { return HeldInTitle(Title()) >= 2; })) << Title();
        g.gesture();
        EXPECT_TRUE(Eventually([&] { return HeldInTitle(Title()) == 0; })) << Title();
        EXPECT_TRUE(Shows([&](const Shot& shot) {
            const auto [x, y] = RowBackground(rows[0]);
            return shot.At(x, y) == kListBackground;
        }));
        ASSERT_EQ(Quit(), 0) << Err();
        const json dump = ExitDump();
        EXPECT_EQ(SelectedRows(dump), std::vector<int>{});
        EXPECT_EQ(dump["heldEvents"], 0);
        EXPECT_EQ(static_cast<long>(dump["list"]["rows"].size()), 3 + Reported()) << Err();
    }
}

// Without a selection, each input holds the list still for half a second: wheel steps ten a
// second let reports pile up, and they arrive once the wheel stops.
TEST_F(WindowTest, InputHoldsLiveEventsBackForHalfASecond) {
    const std::string events = Write("events.jsonl", Events(3)).string();
    const json layout = Layout({"--events", events, "--size", "640x400"});
    Start({"--events", events, "--size", "640x400", "--live", "40"});
    const json& list = layout["list"]["rect"];
    Xdo("mousemove " + std::to_string(CentreX(list)) + " " + std::to_string(CentreY(list)));
    ASSERT_EQ(std::system("xdotool click --repeat 25 --delay 100 5 &"), 0);
    long most = 0;
    EXPECT_TRUE(Eventually([&] {
        most = std::max(most, HeldInTitle(Title()));
        return most >= 30;  // more than the pause after one step holds at 40 a second
    })) << most;
    EXPECT_TRUE(Eventually([&] { return HeldInTitle(Title()) == 0; }, 10s)) << Title();
    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(dump["heldEvents"], 0);
    EXPECT_EQ(static_cast<long>(dump["list"]["rows"].size()), 3 + Reported());
}

// A resize is input as a wheel step is: resizes a tenth of a second apart hold the list still,
// and what came arrives half a second after the last.
TEST_F(WindowTest, ResizingHoldsLiveEventsBackForHalfASecond) {
    const std::string events = Write("events.jsonl", Events(3)).string();
    Start({"--events", events, "--size", "640x300", "--live", "100"});
    ASSERT_EQ(std::system("for w in 600 610 620 630 640 650 660 670 680 690; do "
                          "xdotool search --onlyvisible --name '^Events' windowsize %1 $w 300; "
                          "sleep 0.1; done &"),
              0);
    long most = 0;
    EXPECT_TRUE(Eventually([&] {
        most = std::max(most, HeldInTitle(Title()));
        return most >= 50;  // more than the pump leaves queued at 100 a second
    })) << most;
    ASSERT_TRUE(WaitForPaint("690x300")) << Err();
    EXPECT_TRUE(Eventually([&] { return HeldInTitle(Title()) == 0; }, 10s)) << Title();
    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    EXPECT_EQ(dump["size"], json::array({690, 300}));
    EXPECT_EQ(static_cast<long>(dump["list"]["rows"].size()), 3 + Reported());
}

// One event line with the given texts, its time a second after the one before.
std::string Event(int type, int second, const std::string& text, const std::string& details) {
    return json{{"type", type},
                {"time", "2024-12-31T10:00:" + std::string(second < 10 ? "0" : "") +
                             std::to_string(second)},
                {"text", text},
                {"details", details}}
               .dump() +
           "\n";
}

// Whether some column of pixels in [left, right) runs unbroken from top to bottom in colours
// other than background: a scrollbar does, wrapped text never (its lines have gaps).
bool UnbrokenColumn(const Shot& shot, int left, int right, int top, int bottom, RGB background) {
    for (int x = left; x < right; ++x) {
        bool unbroken = true;
        for (int y = top; y < bottom && unbroken; ++y) unbroken = shot.At(x, y) != background;
        if (unbroken) return true;
    }
    return false;
}

// The box is as tall as its text wrapped at the box's width, up to most of the screen's height
// (the suite's screen is 1280x1024); past that the text scrolls, its scrollbar in view.
TEST_F(WindowTest, TheDetailsBoxGrowsWithItsWrappedTextAndScrollsPastMostOfTheScreen) {
    if (wine) GTEST_SKIP() << "the system's message box sizes itself to its text";
    std::string paragraph;
    while (paragraph.size() < 600) paragraph += "the render stopped when a plug-in gave up; ";
    std::string book;
    for (int i = 0; i < 20; ++i) book += paragraph;
    const std::string events =
        Write("events.jsonl", Event(1, 0, "short", "one line") +
                                  Event(2, 1, "paragraph", paragraph) + Event(3, 2, "book", book))
            .string();
    const json layout = Layout({"--events", events});
    const json& rows = layout["list"]["rows"];
    Start({"--events", events});

    // A short text keeps the box's usual width and a few lines' height.
    OpenDetails(rows[0]);
    const Geometry small = WindowGeometry("^Event Details$");
    EXPECT_EQ(small.width, 440);
    EXPECT_LT(small.height, 150);
    Keys("Escape", "^Event Details$");
    ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));

    // A paragraph shows whole, its lines wrapped: no scrollbar beside it.
    OpenDetails(rows[1]);
    const Geometry middle = WindowGeometry("^Event Details$");
    EXPECT_GE(middle.height, 150);
    EXPECT_LE(middle.height, 716);
    EXPECT_GE(middle.width, 440);
    EXPECT_LE(middle.width, 768);
    Shot shot = Screenshot();
    const RGB boxBackground = shot.At(middle.x + middle.width - 4, middle.y + middle.height / 2);
    EXPECT_FALSE(UnbrokenColumn(shot, middle.x + middle.width - 40, middle.x + middle.width - 4,
                                middle.y + 16, middle.y + middle.height - 60, boxBackground));
    // The OK button closes it, as before.
    Xdo("mousemove " + std::to_string(middle.x + middle.width - 35) + " " +
        std::to_string(middle.y + middle.height - 28) + " click 1");
    ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); })) << Err();

    // A text longer than the screen fills most of its height and scrolls with the wheel.
    OpenDetails(rows[2]);
    const Geometry tall = WindowGeometry("^Event Details$");
    EXPECT_GE(tall.height, 600);
    EXPECT_LE(tall.height, 717);
    const int barLeft = tall.x + tall.width - 40, barRight = tall.x + tall.width - 4;
    const int barTop = tall.y + 16, barBottom = tall.y + tall.height - 60;
    shot = Screenshot();
    EXPECT_TRUE(UnbrokenColumn(shot, barLeft, barRight, barTop, barBottom, boxBackground));
    const auto bar = [&](const Shot& s) {
        std::vector<RGB> pixels;
        for (int y = barTop; y < barBottom; ++y) pixels.push_back(s.At(barLeft + 20, y));
        return pixels;
    };
    const std::vector<RGB> before = bar(shot);
    Xdo("mousemove " + std::to_string(tall.x + tall.width / 2) + " " +
        std::to_string(tall.y + tall.height / 2) + " click 5 click 5 click 5");
    EXPECT_TRUE(Shows([&](const Shot& now) { return bar(now) != before; }));
    Keys("Return", "^Event Details$");
    ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));

    ASSERT_EQ(Quit(), 0) << Err();
    EXPECT_EQ(ExitDump()["messageBoxes"].size(), 3u);
}

// The window's least size is small and fixed, whatever it opened at and however many rows the
// list has; below what the controls need the panel lays itself out as it does headless.
TEST_F(WindowTest, TheWindowShrinksBelowItsOpeningSize) {
    if (wine) GTEST_SKIP() << "a Win32 window sets no size hints of its own for X";
    const std::string events = Write("events.jsonl", Events(60)).string();
    Start({"--events", events, "--size", "1000x600"});
    const auto least = testsupport::WindowManagerView().MinimumSize(WindowID("^Events"));
    ASSERT_TRUE(least.has_value());
    EXPECT_GT(least->first, 0);
    EXPECT_LE(least->first, 400);
    EXPECT_GT(least->second, 0);
    EXPECT_LE(least->second, 200);

    Xdo("search --onlyvisible --name '^Events' windowsize %1 220 110");
    ASSERT_TRUE(WaitForPaint("220x110")) << Err();
    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    const json narrow = Layout({"--events", events, "--size", "220x110"});
    EXPECT_EQ(dump["size"], json::array({220, 110}));
    EXPECT_EQ(dump["controls"], narrow["controls"]);
    EXPECT_EQ(dump["list"]["rect"], narrow["list"]["rect"]);
}

// However the user quits while a box is open, the box closes as though OK was pressed (the
// module's call returns) and the program ends as it always does.
TEST_F(WindowTest, QuittingWithABoxOpenClosesTheBoxThenTheProgram) {
    const std::string events = Write("events.jsonl", Events(4)).string();
    const json layout = Layout({"--events", events});
    std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"Ctrl+Q in the box", [&] { Keys("ctrl+q", "^Event Details$"); }},
    };
    // A Win32 window under its modal box is disabled, and takes no close from the window
    // manager (on Windows the close button of such a window does nothing either); a Windows
    // program has no SIGTERM to close its window on.
    if (!wine) {
        ways.emplace_back("the window's close button",
                          [&] { testsupport::WindowManagerView().Close(WindowID("^Events")); });
        ways.emplace_back("SIGTERM", [&] { ::kill(program, SIGTERM); });
    }
    for (const auto& [way, quit] : ways) {
        SCOPED_TRACE(way);
        fs::remove(dir / "exit.json");
        Start({"--events", events});
        OpenDetails(layout["list"]["rows"][2]);
        quit();
        ASSERT_EQ(Finish(), 0) << Err();
        const json dump = ExitDump();
        ASSERT_EQ(dump["messageBoxes"].size(), 1u);
        EXPECT_EQ(dump["messageBoxes"][0]["text"], "event 2\ndetails of 2");
        EXPECT_EQ(dump["list"]["rows"].size(), 4u);
    }
}

// Standard input from a tool still running: the window opens at once on what has come, and
// each line is a row as it arrives (a bad one named and counted in the title); the window
// stays once the input has ended.
TEST_F(WindowTest, StandardInputOpensTheWindowAtOnceAndAddsRowsAsTheyCome) {
    int pipe[2];
    // Not inherited: the program must hold no writing end of its own input.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    const auto write = [&](const std::string& text) {
        return ::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    };
    ASSERT_TRUE(write(Events(2)));
    Start({"--events", "-"}, pipe[0]);
    ::close(pipe[0]);
    EXPECT_TRUE(Eventually([&] { return !Windows("^Events \u2014 2 events$").empty(); }))
        << Title();
    ASSERT_TRUE(write(R"({"type": 3, "text": "while the tool runs"})"
                      "\n{\"type\": \"loud\", \"text\": \"x\"}\n"));
    EXPECT_TRUE(Eventually([&] {
        return !Windows("^Events \u2014 3 events \\(1 line skipped\\)$").empty();
    })) << Title();
    EXPECT_NE(Err().find("nelvara-host: <stdin>:4:"), std::string::npos) << Err();
    ::close(pipe[1]);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(Windows("^Events").empty());
    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    ASSERT_EQ(dump["list"]["rows"].size(), 3u);
    EXPECT_EQ(dump["list"]["rows"][2]["cells"][2][0]["text"], "while the tool runs");
}

// A log with a damaged line still opens: every good event is shown, the bad line is named as a
// load error names it, and the title says a line was skipped.
TEST_F(WindowTest, ADamagedFileOpensWithItsGoodEvents) {
    std::string lines = Events(9);
    std::size_t fifth = 0;
    for (int i = 0; i < 4; ++i) fifth = lines.find('\n', fifth) + 1;
    lines.insert(fifth, "{\"type\": \"loud\", \"text\": \"x\"}\n");
    const fs::path file = Write("events.jsonl", lines);
    Start({"--events", file.string()});
    EXPECT_NE(Windows("^Events \u2014 9 events \\(1 line skipped\\)$"), "");
    const std::string err = Err();
    EXPECT_NE(err.find("nelvara-host: " + file.string() + ":5:"), std::string::npos) << err;
    EXPECT_EQ(err.find(file.string() + ":", err.find(file.string() + ":5:") + 1), std::string::npos)
        << err;

    ASSERT_EQ(Quit(), 0) << Err();
    const json dump = ExitDump();
    const json& rows = dump["list"]["rows"];
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[4]["cells"][2][0]["text"], "event 4");
}

// When the X server goes away the program says which display it lost, still writes what it
// writes at any end (an open box counts as closed, the plug-ins' count is printed) and fails.
TEST_F(WindowTest, ALostDisplayEndsTheProgramInOrder) {
    if (wine) GTEST_SKIP() << "a Win32 window has no display connection to lose";
    VirtualDisplay own;
    ASSERT_FALSE(own.Name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", own.Name().c_str(), 1);
    const std::string events = Write("events.jsonl", Events(4)).string();
    const json layout = Layout({"--events", events});
    // Slow enough that the list does not scroll away from its first row.
    Start({"--events", events, "--live", "4:1"});
    OpenDetails(layout["list"]["rows"][0]);
    std::this_thread::sleep_for(200ms);
    own.Stop();
    ASSERT_EQ(Finish(), 1) << Err();

    const std::string err = Err();
    const std::string lost = "the display \"" + own.Name() + "\" went away\n";
    ASSERT_GE(err.size(), lost.size());
    EXPECT_EQ(err.substr(err.size() - lost.size()), lost) << err;
    EXPECT_EQ(err.find(lost), err.rfind(lost)) << err;
    const auto at = err.find("live: ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::size_t reported = std::stoul(err.substr(at + 6));
    const json dump = ExitDump();
    // The double-clicked row is still selected: what it held back is counted, not lost.
    EXPECT_EQ(dump["list"]["rows"].size() + dump["heldEvents"].get<std::size_t>(), 4 + reported);
    ASSERT_EQ(dump["messageBoxes"].size(), 1u);
    EXPECT_EQ(dump["messageBoxes"][0]["text"], "event 0\ndetails of 0");
}

}  // namespace

namespace {

// A stack trace or a dumped request of a megabyte is an ordinary event's details, and so is an
// unbroken run (a hash, a base64 block) of 20,000 characters: each box opens as a short one does,
// fits the screen, shows the start of its text, and the program goes on answering while it is
// open. The record keeps the whole texts.
TEST_F(WindowTest, HugeDetailsTextsOpenTheirBoxesAtOnceAndTheProgramStillAnswers) {
    const std::string run(20000, 'x');
    std::string lines;
    for (int i = 0; lines.size() < 1000000; ++i) {
        lines += "frame " + std::to_string(i) + " of the dumped request, with its headers\n";
    }
    const std::string events =
        Write("events.jsonl", Event(1, 0, "run", run) + Event(2, 1, "lines", lines)).string();
    const json layout = Layout({"--events", events});
    Start({"--events", events});
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row == 0 ? "the run" : "the lines");
        OpenDetails(layout["list"]["rows"][row]);
        const Geometry box = WindowGeometry("^Event Details$");
        // Both displays the suite runs on are 1280x1024.
        EXPECT_GT(box.height, 300);
        EXPECT_LE(box.y + box.height, 1024);
        // The text shows: dark pixels in the box's upper half.
        EXPECT_TRUE(Shows([&](const Shot& shot) {
            int dark = 0;
            for (int y = box.y + 10; y < box.y + box.height / 2; ++y) {
                for (int x = box.x + 10; x < box.x + box.width / 2; ++x) {
                    const RGB c = shot.At(x - originX, y - originY);
                    if (c.r >= 0 && c.r < 100 && c.g < 100 && c.b < 100) ++dark;
                }
            }
            return dark > 500;
        }));
        if (row == 0) {
            Keys("Return", "^Event Details$");
            ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));
        }
    }
    if (wine) {
        Keys("Return", "^Event Details$");
        ASSERT_TRUE(Eventually([&] { return Windows("^Event Details$").empty(); }));
        ASSERT_EQ(Quit(), 0) << Err();
    } else {
        ::kill(program, SIGTERM);
        ASSERT_EQ(Finish(), 0) << Err();
    }
    const json dump = ExitDump();
    ASSERT_EQ(dump["messageBoxes"].size(), 2u);
    EXPECT_EQ(dump["messageBoxes"][0]["text"], "run\n" + run);
    EXPECT_EQ(dump["messageBoxes"][1]["text"], "lines\n" + lines);
}

}  // namespace
