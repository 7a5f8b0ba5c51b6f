// The library's settings, read from the environment: which database, and
// the project and case a publication belongs to.
#ifndef RESULTSLINK_SETTINGS_H
#define RESULTSLINK_SETTINGS_H

#include <string>
#include <vector>

namespace resultslink {

struct Target {
    bool postgres = false;
    std::string unsupported;           // the scheme of a URI no backend speaks, else ""

    std::string location;              // the file path or the URI, as given
    std::string shown;                 // the same with any password masked
    std::vector<std::string> secrets;  // texts that never reach a message
};

// RESULTSLINK_DB: a postgresql:// (or postgres://) URI selects a server;
// another URI ("mysql://...") is refused; anything else is an SQLite file
// path; unset or empty means results.db.
Target databaseTarget();

// The forms of RESULTSLINK_DB this build takes, for messages.
std::string supportedForms();

// The URI with the password of its user part and of a password parameter
// replaced by ***; `secrets` receives the passwords as written and decoded.
std::string maskUri(const std::string &uri, std::vector<std::string> *secrets);

// Every occurrence of a secret in `text` replaced by ***.
std::string withoutSecrets(std::string text, const std::vector<std::string> &secrets);

// The integer setting `name`, 0 when unset or empty; false with `error` set
// when it is not a whole number that fits an INTEGER column.
bool integerSetting(const char *name, int &value, std::string &error);

}  // namespace resultslink

#endif
