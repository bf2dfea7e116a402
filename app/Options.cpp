/*
 * Turns the command-line arguments into an Options value. Parse walks them once from left to
 * right, and an option that needs a value draws it from the next argument through a shared lambda.
 * Paths are only stored, and a fault in the arguments is thrown as InputError. The text of Usage
 * is written by hand and has to change along with the branches in Parse.
 */
#include "app/Options.h"

#include <limits>

#include "app/InputError.h"

namespace app {

const char* Options::Usage() {
    return "usage: nelvara-host [--events FILE|-] [--edition N] [--language en|ja] [--size WxH]\n"
           "                    [--module PATH] [--do ACTION]... [--png FILE] [--dump]\n"
           "                    [--trace FILE]\n"
           "actions: report:JSON select:I[,J...] double-click:I click:details click:clear\n"
           "         filter:all|information|warning|error scroll:N resize:WxH\n";
}

Options Options::Parse(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw InputError(option + ": missing value");
            // Moves the loop's own index, so the value is not read as an option afterwards: for
            // --png a.png --dump, i goes from 0 to 1 here and the loop goes on at 2. The value is
            // taken even if it starts with dashes.
            return arguments[++i];
        };
        if (option == "--events") {
            options.eventsPath = value();
        } else if (option == "--edition") {
            const std::string& text = value();
            long long edition = 0;
            if (!ParseInteger(text, std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::max(), edition)) {
                throw InputError("--edition: \"" + text + "\" is not an integer");
            }
            options.edition = static_cast<int>(edition);
        } else if (option == "--language") {
            const std::string& text = value();
            if (text != "en" && text != "ja") {
                throw InputError("--language: \"" + text + "\" is not en or ja");
            }
            options.japanese = text == "ja";
        } else if (option == "--size") {
            const std::string& text = value();
            if (!ParseSize(text, options.width, options.height)) {
                throw InputError("--size: \"" + text + "\" is not a size WxH");
            }
        } else if (option == "--module") {
            options.modulePath = value();
        } else if (option == "--do") {
            // Actions add up in the order given, whereas a repeated --png or --size replaces the
            // earlier value.
            options.actions.push_back(Action::Parse(value()));
        } else if (option == "--png") {
            options.pngPath = value();
        } else if (option == "--trace") {
            options.tracePath = value();
        } else if (option == "--dump") {
            options.dump = true;
        } else {
            // A bare or empty argument ends here too, since there are no positional ones.
            throw InputError("unknown option " + option);
        }
    }
    return options;
}

}  // namespace app
