// quire: the command line of the calculation engine.
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: quire COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  --version     print the version and exit\n"
    "  --help        print this help and exit\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const char *command = argv[1];
    if (std::strcmp(command, "--version") == 0 || std::strcmp(command, "version") == 0) {
        std::printf("quire %s\n", QUIRE_VERSION);
        return 0;
    }
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::fprintf(stderr, "quire: unknown command '%s'\n\n%s", command, kUsage);
    return 2;
}
