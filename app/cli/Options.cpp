/*
 * Turns the command line into a checked Options, and holds the help, usage and version texts.
 * CommandLine declares the options once for CLI11, so that Parse and Help share them; flags and
 * paths are bound straight to Options, while values handled after the parse land in RawValues as
 * text. Parse lets CLI11 read everything first, then converts and cross-checks those texts in a
 * fixed order and stops at the first problem. Failures from CLI11 pass through Explain, which may
 * ask Suggestion for a near option name, and leave as InputError like the program's own.
 */
#include "app/cli/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "app/cli/Action.h"
#include "app/feed/InputError.h"

namespace app {
namespace {

// Goes to the CLI::App constructor in CommandLine, so it stands ahead of the option list in
// --help, while kFooter follows the list.
const char* const kDescription =
    "Loads the Events module as the host does, opens its panel in a workspace frame over the\n"
    "events given, plays the actions given in order, and shows the result. Without --dump,\n"
    "--png or --trace it prints the rows in view as a table, then every message box shown.";

// A raw string, so quotes, backslashes and line breaks appear in --help just as typed here. It
// ends at the first closing parenthesis directly followed by a double quote, so the text must not
// contain that pair. The limits and defaults in it are plain text: changing one in the code does
// not change it here.
const char* const kFooter = R"(Events file (--events FILE, or - for standard input)
  UTF-8 text, one JSON object a line. A byte-order mark at the start, CRLF line ends and
  blank lines are accepted. Fields:
    "type"     integer, required: 1 information, 2 warning, 3 error. Any other 32-bit
               value is listed without an icon and only while the filter shows all.
    "text"     string, required: the Event column, and the first line of the details.
    "details"  string, optional: follows the text in the details box. Empty or absent,
               the event has no details: Details... and a double click open nothing.
    "time"     string, optional: the local time YYYY-MM-DDThh:mm:ss[.ffffff] (digits past
               the microsecond are dropped), or not-a-date-time (an empty Time cell),
               +infinity or -infinity. Without it the event is stamped when it is read.
               A time may end with its zone: Z (UTC) or an offset from UTC, +hh:mm,
               -hh:mm, +hhmm or -hhmm, as in 2024-06-01T10:00:00Z; it is then shown in
               the local time of the program's time zone (TZ, else the system's).
  Other fields are ignored. Strings take the JSON escapes; an escaped lone surrogate
  (\ud800) stays in the text and is drawn as U+FFFD.
  A malformed line is an error (exit 2), named as FILE:LINE:COLUMN: problem. With
  --skip-bad-lines, in the window and with --follow, each malformed line is named so on
  standard error and skipped, and the good lines are read; the window's title counts the
  lines skipped, as in Events — 9 events (1 line skipped). UTF-16 text, a file that
  cannot be read and a directory stay errors. A line may be at most 67108864 bytes (64 MiB)
  long, its line end not counted; a longer one is malformed, named as FILE:LINE: line
  longer than 67108864 bytes, and never held whole.
  Example: {"type": 2, "time": "2024-06-01T12:00:00", "text": "low disk", "details": "3 GB"}

Editions (--edition N, default 0)
  The host's application type: 13 has the filter row ("Show Event Type:" and its popup)
  above the list; 0 and every other value have none.

Languages (--language, default en)
  en: English texts. ja: the panel's texts from the Japanese catalogue. The time column
  follows the locale instead (--locale).

Locale (--locale NAME)
  The time column uses the time conventions of the locale in LC_ALL, LC_TIME or LANG (only
  that category: numbers keep their plain form). --locale names one instead, such as
  de_DE.UTF-8 or C (POSIX, C.UTF-8 and C.utf8 are names of C). A locale from the environment
  that cannot be loaded gives a warning and "C"; a --locale that cannot be loaded is an error.

Actions (--do ACTION, any number, played in order; rows count from 0 among those shown)
  report:JSON        a plug-in reports one event, a line as in the events file:
                     --do 'report:{"type": 3, "text": "render failed"}'
  select:I[,J...]    clicks row I, then Control-clicks the others:   --do select:0,2
  double-click:I     double-clicks row I (opens its details):        --do double-click:1
  click:details      clicks Details...                               --do click:details
  click:clear        clicks Clear All                                --do click:clear
  filter:NAME        chooses all, information, warning or error in the filter popup
                     (edition 13):                                   --do filter:warning
  scroll:N           scrolls the list N rows, up when negative:      --do scroll:-3
  resize:WxH         resizes the frame, 1 to 16384 a side:           --do resize:800x300
  A row beyond those shown is an error. A filter without the filter row, or a click on a
  disabled button, does nothing and gives a warning.

Window (--window)
  Opens the panel in a desktop window (GTK 4; Win32 on Windows) after the actions, which
  run first; message boxes they raise are recorded, not shown. Click, shift-click and control-click rows,
  double-click a row or press Enter for its details, Details... and Clear All, the filter
  popup, the wheel (shift for sideways) and the scrollbars; Up, Down, Page Up, Page Down,
  Home and End move the selection, Tab the focus, Space presses a button, Ctrl+Q quits.
  Details open as modal dialogs; the host holds its queue while one is open, and Ctrl+Q or
  closing the window closes the box first, as OK does, then quits. While a row is selected,
  and for 0.5 s after any input, new events wait and the title shows (M new); Escape on the
  list, a click below the last row or control-click on the selected row drops the selection
  and lets them in. At exit a selection keeps them held ("heldEvents" in the --dump-on-exit
  document counts them). The window can be made as small as 200x100. No table is printed;
  --dump, --png, --trace and --dump-on-exit are written when the window closes. Without a
  display it fails at once (exit 1); a display that goes away while the window is open is
  named on standard error, and everything is written as at any other end before the exit (1).

Live plug-ins and following (--live RATE[:THREADS], --follow)
  --live starts simulated plug-ins (4 threads unless given) reporting a mix of events at
  RATE events a second in all; on exit "live: N events reported" goes to standard error.
  --follow, with --events FILE, reports every line appended to the file as a live event,
  as tail -F does: a file not there yet is waited for, one cut short is read again, and
  one renamed or replaced is still read until it is quiet while the new one is read from
  its start. A bad line, in the file as opened or appended later, is named and skipped;
  a last line waits for its line feed. With --events - (standard input) or a FIFO, lines
  are reported as they arrive: writers of a FIFO may come and go (it is read until the
  program ends), while standard input ends with its end, its last line then taken without
  a line feed. --window on standard input or a FIFO reads it so too, with or without
  --follow. A device or a socket cannot be followed (exit 2). Without --window both run
  until SIGINT or SIGTERM, then exit 0, and so does --follow of standard input without
  --live once it has ended; --follow prints each new row. --dump-on-exit FILE writes the
  --dump document as the program closes.

Plug-ins (--plugin PATH, --listen PATH, --send PATH)
  --plugin loads a library built against include/nelvara/plugin.h and calls its
  NelvaraPluginStart once the panel is open, in the order given; at exit each is stopped
  (NelvaraPluginStop, the last first), the outputs are written, then it is unloaded. A library
  that does not load, lacks an entry or fails to start ends the program (exit 1).
  --listen makes a local socket (mode 0600) that programs of the same user connect to, each
  sending events-file lines; a bad line is named as PATH#N:LINE:COL (N counts connections from
  1) and skipped. A line longer than 1048576 bytes is named and skipped; at most 512
  connections are open at once. --send PATH sends standard input's lines to such a socket.
  Without --window, --plugin and --listen run until SIGINT or SIGTERM, as --live does.

Outputs
  --png, --trace, --dump-on-exit: a regular file is written beside its target and renamed
  into place only when complete; - writes to standard output (one output at a time there).
  Each output file is checked before the run starts: its folder must exist and take a new
  file, else the run ends at once (exit 1) naming the file. A reader of standard output that
  goes away (as head does) ends the run quietly with exit 0: the rest of that output is
  dropped, a run kept open by --live or --follow stops as on SIGTERM, the window stays open
  (its --trace - is no longer written), and the other outputs are still written.

Exit status
  0  success, also when the reader of standard output went away
  1  the environment failed: an output could not be written, out of memory, the module
     could not be loaded, a feature this build lacks, the window's display went away
  2  a usage error: no arguments at all (a short usage is printed), a bad option or value,
     bad content in (without --skip-bad-lines) or no reading of the events file, an action
     that cannot be carried out
)";

// Every option's value as given; checked and converted after the parse.
struct RawValues {
    // Held as text rather than converted by CLI11, so that Parse can quote exactly what was typed
    // in its own error messages. An empty string here does not tell whether the option was given;
    // Parse asks app->count for that.
    std::string edition, language, size, locale, live;
    // One entry for each --do, in command-line order, which is the order Parse keeps in
    // Options::actions.
    std::vector<std::string> actions;
};

// Builds the parser without running it. CLI11 keeps references to the fields of options and raw
// and writes through them during parse, so both objects must outlive the parse and must not be
// moved before it. The default policy set at the top is copied into each option as it is added, so
// it has to come before the add_option calls. A new option also needs its name in Suggestion's
// list.
std::unique_ptr<CLI::App> CommandLine(Options& options, RawValues& raw) {
    auto app = std::make_unique<CLI::App>(kDescription, "nelvara-host");
    // An option given twice takes its last value, as it always has.
    app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Replaces the help flag CLI11 sets up by itself, to give it this description. When it is met,
    // the parse ends with CLI::CallForHelp, which Parse catches.
    app->set_help_flag("-h,--help", "Prints this help and exits");
    app->add_flag("--version", options.version, "Prints the version and exits");
    // The type name is only the placeholder shown in --help; CLI11 checks nothing against it. The
    // same holds for the other type names below.
    app->add_option("--events", options.eventsPath, "The events to open the panel over")
        ->type_name("FILE|-");
    // The default quoted here and the one for --size repeat the initial values in Options (edition
    // 0, 640 by 240), which stay in force when the option is absent. Change both places together.
    app->add_option("--edition", raw.edition, "The host's application type (default 0)")
        ->type_name("N");
    app->add_option("--language", raw.language, "The panel's texts: en or ja (default en)")
        ->type_name("en|ja");
    app->add_option("--locale", raw.locale,
                    "The locale for the time column (default: from the environment)")
        ->type_name("NAME");
    app->add_option("--size", raw.size, "The frame's client size (default 640x240)")
        ->type_name("WxH");
    app->add_option("--module", options.modulePath,
                    "The module library (default: the one beside the program)")
        ->type_name("PATH");
    // TakeAll overrides the take-last default, so repeated --do options add up. Without
    // allow_extra_args(false) an option bound to a vector would go on swallowing the words after
    // it: in "--do click:clear extra" the word extra would become a second action instead of being
    // reported as an unexpected argument.
    app->add_option("--do", raw.actions, "An action, played in order; see Actions")
        ->type_name("ACTION")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    app->add_option("--png", options.pngPath, "Renders the panel to a PNG")->type_name("FILE|-");
    app->add_flag("--dump", options.dump,
                  "Prints the panel's state as JSON on standard output (docs/dump-schema.md)");
    app->add_option("--trace", options.tracePath,
                    "Writes every host call the module makes, one JSON object a line")
        ->type_name("FILE|-");
    app->add_flag("--window", options.window,
                  "Shows the panel in a desktop window after the actions; see Window");
    // Taken as text because the value has two parts; ParseLiveRate splits and checks it after the
    // parse.
    app->add_option("--live", raw.live,
                    "Simulated plug-ins reporting RATE events a second (4 threads by default)")
        ->type_name("RATE[:THREADS]");
    app->add_flag("--follow", options.follow,
                  "Reports the lines appended to the --events FILE as they arrive");
    app->add_option("--dump-on-exit", options.dumpOnExitPath,
                    "Writes the --dump document to FILE as the program closes")
        ->type_name("FILE|-");
    app->add_flag("--skip-bad-lines", options.skipBadLines,
                  "Names and skips the events file's malformed lines; see Events file");
    // Collected like --do: one path for each use of the option, with the order kept.
    app->add_option("--plugin", options.pluginPaths,
                    "Loads a plug-in library and starts it once the panel is open; see Plug-ins")
        ->type_name("PATH")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
    app->add_option("--listen", options.listenPath,
                    "Reports the events-file lines programs send to a local socket at PATH")
        ->type_name("PATH");
    app->add_option(
           "--send", options.sendPath,
           "Sends the events-file lines on standard input to a --listen socket, then exits")
        ->type_name("PATH");
    app->footer(kFooter);
    return app;
}

// The known option nearest to a misspelt one, when it is close enough to be meant.
std::string Suggestion(const std::string& given) {
    // Must name the same options as CommandLine, since it is kept by hand. The order matters too:
    // of two names equally near, the earlier one is suggested.
    static const char* const known[] = {
        "--help",         "--version",        "--events", "--edition", "--language",
        "--locale",       "--size",           "--module", "--do",      "--png",
        "--dump",         "--trace",          "--window", "--live",    "--follow",
        "--dump-on-exit", "--skip-bad-lines", "--plugin", "--listen",  "--send"};
    // Drops a value joined with an equals sign, so that "--evnts=a.json" is compared as "--evnts",
    // one edit from "--events". Without a sign, find gives npos and substr keeps the whole
    // argument.
    const std::string name = given.substr(0, given.find('='));
    std::string best;
    // One more than the largest distance accepted: a name up to two edits away is suggested, and
    // with nothing that near the result stays empty.
    std::size_t bestDistance = 3;
    for (const std::string candidate : known) {
        // Edit distance (insert, delete, replace, each costing 1) kept in a single row. After i
        // characters of name, row[j] is the cost of turning them into the first j characters of
        // candidate; the row starts as 0, 1, 2 and so on, the cost of building candidate from
        // nothing.
        std::vector<std::size_t> row(candidate.size() + 1);
        for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= name.size(); ++i) {
            // The value up and to the left of the cell being filled. It has to be saved before
            // row[0] is overwritten, and again from above before each row[j] is lost.
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= candidate.size(); ++j) {
                const std::size_t above = row[j];
                // The smallest of dropping a character of name, inserting one of candidate, and
                // replacing one by the other, which is free when they are equal.
                row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                                   diagonal + (name[i - 1] == candidate[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        // Strictly less, so a later name at the same distance does not displace an earlier one:
        // "--lize" is one edit from both "--size" and "--live", and gives "--size".
        if (row.back() < bestDistance) {
            bestDistance = row.back();
            best = candidate;
        }
    }
    return best;
}

// CLI11's messages said in the program's own way.
std::string Explain(const CLI::ParseError& error, const std::vector<std::string>& arguments) {
    // The kind of error is found by dynamic_cast on a pointer, which gives null for another kind
    // instead of throwing. Whatever matches neither case below is passed on in CLI11's own words.
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // The first argument nobody took.
        for (const std::string& argument : arguments) {
            // The error lists the leftover arguments only inside its message, so the arguments are
            // searched for there, in the order typed, and the first one found is reported.
            if (what.find(argument) == std::string::npos) continue;
            // An argument without a leading dash is a stray value, and so is a lone "-", which
            // stands for a standard stream elsewhere on the command line. Only the rest are
            // treated as misspelt options.
            if (argument.rfind("-", 0) != 0 || argument == "-") {
                return "unexpected argument \"" + argument + "\" (every value follows its option)";
            }
            const std::string near = Suggestion(argument);
            return "unknown option " + argument +
                   (near.empty() ? std::string() : " (did you mean " + near + "?)");
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        const auto colon = what.find(':');
        // Keeps the part of the message before the first colon and replaces the remainder, so
        // "NAME: ... missing" becomes "NAME: missing value". A mismatch worded otherwise falls
        // through unchanged.
        if (colon != std::string::npos && what.find("missing") != std::string::npos) {
            return what.substr(0, colon) + ": missing value";
        }
    }
    return what;
}

}  // namespace

// Splits at the first colon: "200:8" gives a rate of 200 and 8 threads, "200" a rate alone, with
// the thread count left at LiveRate's default. The rate is checked before the threads, so with
// both wrong the rate is the one reported.
LiveRate ParseLiveRate(const std::string& text) {
    LiveRate rate;
    const auto colon = text.find(':');
    const std::string events = text.substr(0, colon);
    // As std::stod reads it, without its exceptions: a rate beyond a double is infinite.
    char* end = nullptr;
    const double value = std::strtod(events.c_str(), &end);
    // The end pointer must reach the last character, which rejects trailing text as in "20x". The
    // empty string needs its own test, because there strtod stops at the start, which is also the
    // end. NaN is refused here as not being a number.
    if (events.empty() || end != events.c_str() + events.size() || std::isnan(value)) {
        throw InputError("--live " + text + ": \"" + events +
                         "\" is not a positive number of events a second");
    }
    // Zero, negative and infinite rates are numbers but out of range: "0" is told the rate must be
    // more than 0, while "1e400", which strtod turns into infinity, is told it must be finite.
    if (!(value > 0) || !std::isfinite(value)) {
        throw InputError("--live " + text + ": \"" + events +
                         "\" is out of range: the rate must be " +
                         (value > 0 ? "a finite number of" : "more than 0") + " events a second");
    }
    rate.eventsPerSecond = value;
    if (colon != std::string::npos) {
        long long threads = 0;
        const std::string given = text.substr(colon + 1);
        switch (ParseInteger(given, 1, LiveRate::kMostThreads, threads)) {
            case ParsedInteger::Valid:
                break;
            case ParsedInteger::OutOfRange:
                throw InputError("--live " + text + ": the number of threads \"" + given + "\" " +
                                 OutOfRange(1, LiveRate::kMostThreads));
            case ParsedInteger::NotAnInteger:
                throw InputError("--live " + text + ": \"" + given +
                                 "\" is not a number of threads from 1 to " +
                                 std::to_string(LiveRate::kMostThreads));
        }
        // The value lies between 1 and kMostThreads by now, since the other two outcomes have
        // thrown.
        rate.threads = static_cast<int>(threads);
    }
    return rate;
}

Options Options::Parse(const std::vector<std::string>& arguments) {
    Options options;
    RawValues raw;
    auto app = CommandLine(options, raw);
    try {
        // CLI11's vector overload takes its arguments from the back, so they are handed over
        // reversed. The program's own name must not be among them: no option would take it and it
        // would be reported as unexpected.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp is itself a ParseError, so this handler has to come before the general one.
        // Help wins over the checks below, which are not reached.
        options.help = true;
        return options;
    } catch (const CLI::ParseError& e) {
        // The arguments go in as typed, not reversed, so that the leftmost offender is the one
        // named.
        throw InputError(Explain(e, arguments));
    }
    // Leaves before the values are checked: "--version --edition x" still succeeds. The command
    // line must have parsed, though, so an unknown option beside --version is an error.
    if (options.version) return options;

    if (app->count("--edition")) {
        long long edition = 0;
        // Held as long long, wider than int, so that a number just past int's limits can be
        // compared and reported as out of range before the cast below narrows it.
        constexpr long long kFirst = std::numeric_limits<int>::min();
        constexpr long long kLast = std::numeric_limits<int>::max();
        switch (ParseInteger(raw.edition, kFirst, kLast, edition)) {
            case ParsedInteger::Valid:
                break;
            case ParsedInteger::OutOfRange:
                throw InputError("--edition: \"" + raw.edition + "\" " + OutOfRange(kFirst, kLast));
            case ParsedInteger::NotAnInteger:
                throw InputError("--edition: \"" + raw.edition + "\" is not an integer");
        }
        options.edition = static_cast<int>(edition);
    }
    if (app->count("--language")) {
        // The match is exact, so "EN" and "ja_JP" are refused.
        if (raw.language != "en" && raw.language != "ja") {
            throw InputError("--language: \"" + raw.language + "\" is not en or ja");
        }
        options.japanese = raw.language == "ja";
    }
    // Left unset when the option is absent, which is what lets TimeLocale::Apply fall back to the
    // environment. The name is not tried here; Apply throws if it cannot be loaded.
    if (app->count("--locale")) options.locale = raw.locale;
    if (app->count("--size")) {
        std::string problem;
        if (!ParseSize(raw.size, options.width, options.height, problem)) {
            throw InputError("--size: \"" + raw.size + "\" " + problem);
        }
    }
    // Each action is parsed now, so a badly written one stops the run before any of them is
    // played.
    for (const std::string& action : raw.actions) options.actions.push_back(Action::Parse(action));
    // Only set when the option was given, because StaysOpen takes a set value as a reason to keep
    // the panel open.
    if (app->count("--live")) options.live = ParseLiveRate(raw.live);
    if (options.follow && options.eventsPath.empty()) {
        throw InputError("--follow needs --events FILE or --events -");
    }

    // Counts the outputs aimed at standard output; --dump has no other target, so it always
    // counts. "--dump --png -" gives 2 and is refused, "--png a.png --trace -" gives 1 and passes.
    const int onStandardOutput = (options.dump ? 1 : 0) + (options.pngPath == "-" ? 1 : 0) +
                                 (options.tracePath == "-" ? 1 : 0);
    if (onStandardOutput > 1) {
        throw InputError("only one of --dump, --png - and --trace - can write to standard output");
    }
    // Following without a window prints its rows there too.
    if (options.dumpOnExitPath == "-" &&
        (onStandardOutput > 0 || (options.follow && !options.window))) {
        throw InputError("--dump-on-exit -: standard output is already taken");
    }
    return options;
}

// Nothing is parsed here: options and raw exist only so that CommandLine has something to bind to,
// and they live until the text has been made.
std::string Options::Help() {
    Options options;
    RawValues raw;
    return CommandLine(options, raw)->help();
}

std::string Options::Usage() {
    // Written by hand, apart from CommandLine, so a change to --events or --help there has to be
    // repeated here.
    return "nelvara-host: the Events panel of a media-editing host, run on events of your own\n"
           "usage: nelvara-host --events FILE [OPTION...]  FILE: one JSON event a line, or -\n"
           "       nelvara-host --help                     every option and the events format\n";
}

std::string Options::VersionLine() {
    // Starting from a std::string makes the plus an append, since two plain C strings cannot be
    // added.
    return std::string("nelvara-host ") + NELVARA_VERSION;
}

}  // namespace app
