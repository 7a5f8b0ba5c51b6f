// quire: the command line of the calculation engine.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

const char kUsage[] =
    "usage: quire COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  eval FORMULA  evaluate one formula in an empty sheet and print its value\n"
    "  sheet [FILE]  read cells (ADDRESS TEXT a line), recalculate, print the grid\n"
    "  --version     print the version and exit\n"
    "  --help        print this help and exit\n"
    "\n"
    "'quire COMMAND --help' describes a command.\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const char *command = argv[1];
    if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "version") == 0) {
        std::printf("quire %s\n", QUIRE_VERSION);
        return kExitOk;
    }
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "help") == 0) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (std::strcmp(command, "eval") == 0) return runEval(argc - 2, argv + 2, stdout, stderr);
    if (std::strcmp(command, "sheet") == 0)
        return runSheet(argc - 2, argv + 2, stdin, stdout, stderr);
    std::fprintf(stderr, "quire: unknown command '%s'\n\n%s", command, kUsage);
    return kExitUsage;
}
