// quire: the command line of the calculation engine.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_codes.h"
#include "report.h"
#include "sheetfile.h"

const char kExitCodeHelp[] =
    "Exit codes: 0 success, 64 wrong command line, 65 bad input data,\n"
    "66 input missing or unreadable, 73 output cannot be created,\n"
    "74 reading or writing failed.";

int finishOutput(const Io &io, const char *command, int rc) {
    if (std::fflush(io.out) == 0 && !std::ferror(io.out)) return rc;
    std::fprintf(io.err, "quire %s: cannot write the output\n", command);
    return kExitIoErr;
}

namespace {

// "quire help CMD" is "quire CMD --help"; "quire help" is "quire --help".
std::vector<std::string> argumentsOf(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "help") {
        args.erase(args.begin());
        args.push_back("--help");
    }
    return args;
}

// The engine's own messages (a damaged file and the byte where it breaks)
// carry the command's name like quire's, with the bytes that would not
// print escaped.
void engineMessage(const char *message, void *user) {
    ++engineMessageCount();
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::fprintf(stderr, "quire %s: %s\n", static_cast<const std::string *>(user)->c_str(),
                 printable(text).c_str());
}

}  // namespace

int main(int argc, char **argv) {
    const Io io{stdin, stdout, stderr};
    int rc = kExitOk;
    CLI::App app{"quire: a spreadsheet calculation engine on the command line", "quire"};
    app.set_version_flag("-V,--version", std::string("quire ") + QUIRE_VERSION);
    app.footer(std::string("'quire help COMMAND' or 'quire COMMAND --help' describes a command.\n") +
               kExitCodeHelp);
    // A path such as /data/plant.qsf is a file on every system, never an
    // option, whatever CLI11 does on Windows by default.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    // The parser's messages quote the words given, which may hold any byte.
    app.failure_message([](const CLI::App *, const CLI::Error &e) {
        return printable(e.what()) + "\nRun with --help for more information.\n";
    });
    app.fallthrough(false);
    for (auto add : {addEvalCommand, addSheetCommand, addShowCommand, addRecalcCommand,
                     addConvertCommand, addExportCommand, addImportCommand, addNamesCommand,
                     addSetCommand, addCasesCommand, addSensitivityCommand,
                     addGoalSeekCommand, addMonteCarloCommand, addStudyCommand,
                     addStudyWorkerCommand})
        add(app, io, rc);
    for (CLI::App *sub : app.get_subcommands({})) sub->footer(sub->get_footer() + "\n" + kExitCodeHelp);

    std::vector<std::string> args = argumentsOf(argc, argv);
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' &&
        app.get_subcommands([&](CLI::App *sub) { return sub->check_name(args[0]); }).empty()) {
        std::fprintf(io.err, "quire: unknown command '%s'\nRun 'quire --help' for the commands.\n",
                     printable(args[0]).c_str());
        return kExitUsage;
    }
    static std::string command;
    command = args.empty() ? "" : args[0];
    wkswin_set_sink(engineMessage, &command);
    std::reverse(args.begin(), args.end());  // CLI11 takes its vector last to first
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        app.exit(e);
        return kExitUsage;
    }
    return rc;
}
