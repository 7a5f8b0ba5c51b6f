// quire: the command line of the calculation engine.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "exit_codes.h"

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

}  // namespace

int main(int argc, char **argv) {
    const Io io{stdin, stdout, stderr};
    int rc = kExitOk;
    CLI::App app{"quire: a spreadsheet calculation engine on the command line", "quire"};
    app.set_version_flag("-V,--version", std::string("quire ") + QUIRE_VERSION);
    app.footer(std::string("'quire help COMMAND' or 'quire COMMAND --help' describes a command.\n") +
               kExitCodeHelp);
    app.require_subcommand(1);
    // Options are --name and -n everywhere; on Windows a word starting with
    // "/" is a file name (/data/costs.qsf), not an option.
    app.allow_windows_style_options(false);
    app.fallthrough(false);
    for (auto add : {addEvalCommand, addSheetCommand, addShowCommand, addRecalcCommand,
                     addConvertCommand, addExportCommand, addImportCommand, addNamesCommand})
        add(app, io, rc);
    for (CLI::App *sub : app.get_subcommands({})) sub->footer(sub->get_footer() + "\n" + kExitCodeHelp);

    std::vector<std::string> args = argumentsOf(argc, argv);
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' &&
        app.get_subcommands([&](CLI::App *sub) { return sub->check_name(args[0]); }).empty()) {
        std::fprintf(io.err, "quire: unknown command '%s'\nRun 'quire --help' for the commands.\n",
                     args[0].c_str());
        return kExitUsage;
    }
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
