/*
 * Reads the environment settings and keeps passwords out of text meant for display. databaseTarget
 * takes the location, lets uriScheme decide between a file path and a URI, and for a URI calls
 * maskUri, which builds the displayable form and collects the passwords it covers. withoutSecrets
 * later applies that collected list to other text, such as a message that quotes the URI. Nothing
 * is cached here: each call to databaseTarget or integerSetting reads the environment again.
 */
#include "settings.h"

#include "backend.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace resultslink {

namespace {

constexpr const char *kMask = "***";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "p%40ss" into "p@ss" (4 * 16 + 0 = 64, '@'). A '%' without two hex digits after it is kept
// as it stands, so malformed text passes through unchanged.
std::string percentDecoded(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int hi, lo;
        if (text[i] == '%' && i + 2 < text.size() && (hi = hexValue(text[i + 1])) >= 0 &&
            (lo = hexValue(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Stores the password as written and, when it differs, percent-decoded, since a message may quote
// either form. Empty texts are never stored, because withoutSecrets would find an empty secret at
// every position and not finish. A null list means masking without collecting.
void keepSecret(const std::string &secret, std::vector<std::string> *secrets) {
    if (!secrets || secret.empty()) return;
    secrets->push_back(secret);
    std::string decoded = percentDecoded(secret);
    if (decoded != secret && !decoded.empty()) secrets->push_back(decoded);
}

// Masks the value of every password=... parameter from `from` on.
void maskPasswordParameters(std::string &uri, size_t from, std::vector<std::string> *secrets) {
    size_t query = uri.find('?', from);
    if (query == std::string::npos) return;
    size_t pos = query + 1;
    // pos may equal the size, where compare is still valid and simply finds no match; the step
    // past the last parameter makes it size + 1 and ends the loop.
    while (pos <= uri.size()) {
        size_t end = uri.find('&', pos);
        if (end == std::string::npos) end = uri.size();
        const std::string key = "password=";
        if (uri.compare(pos, key.size(), key) == 0) {
            size_t value = pos + key.size();
            keepSecret(uri.substr(value, end - value), secrets);
            uri.replace(value, end - value, kMask);
            // The mask may differ in length from the value, so the end is recomputed before moving
            // to the next parameter.
            end = value + std::strlen(kMask);
        }
        pos = end + 1;
    }
}

}  // namespace

// The user part ends at the first '@' or '/' after the scheme, and its
// password starts after the first ':', as libpq reads a URI.
std::string maskUri(const std::string &uri, std::vector<std::string> *secrets) {
    std::string out = uri;
    size_t scheme = out.find("://");
    if (scheme == std::string::npos) return out;
    size_t start = scheme + 3;
    size_t stop = out.find_first_of("@/", start);
    size_t hostStart = start;
    if (stop != std::string::npos && out[stop] == '@') {
        size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < stop) {
            keepSecret(out.substr(colon + 1, stop - colon - 1), secrets);
            out.replace(colon + 1, stop - colon - 1, kMask);
            stop = colon + 1 + std::strlen(kMask);
        }
        hostStart = stop + 1;
    }
    maskPasswordParameters(out, hostStart, secrets);
    return out;
}

std::string withoutSecrets(std::string text, const std::vector<std::string> &secrets) {
    for (const std::string &secret : secrets) {
        size_t pos = 0;
        while ((pos = text.find(secret, pos)) != std::string::npos) {
            text.replace(pos, secret.size(), kMask);
            // Continues after the mask, so a secret made of asterisks cannot match its own
            // replacement forever.
            pos += std::strlen(kMask);
        }
    }
    return text;
}

namespace {

// The scheme of a URI ("mysql" of "mysql://..."), or "" for a file path. A
// scheme is a letter followed by letters, digits, '+', '-' or '.', so a
// Windows path (C:\results.db) has none.
std::string uriScheme(const std::string &text) {
    size_t end = text.find("://");
    // The end == 0 test comes before text[0] is read, and the cast is needed because isalpha is
    // undefined for negative char values.
    if (end == std::string::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return "";
    for (size_t i = 1; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    }
    return text.substr(0, end);
}

}  // namespace

Target databaseTarget() {
    Target target;
    const char *setting = std::getenv("RESULTSLINK_DB");
    target.location = setting && *setting ? setting : "results.db";
    const std::string scheme = uriScheme(target.location);
    target.postgres = scheme == "postgresql" || scheme == "postgres";
    if (!scheme.empty() && !target.postgres) target.unsupported = scheme;
    target.shown = scheme.empty() ? target.location : maskUri(target.location, &target.secrets);
    return target;
}

std::string supportedForms() {
    const bool sqlite = sqliteBuiltIn(), postgres = postgresBuiltIn();
    if (sqlite && postgres) return "an SQLite file path or a postgresql:// (or postgres://) URI";
    if (sqlite) return "an SQLite file path (this build has no PostgreSQL support)";
    if (postgres) return "a postgresql:// (or postgres://) URI (this build has no SQLite support)";
    return "none: this build has no results database";
}

bool integerSetting(const char *name, int &value, std::string &error) {
    value = 0;
    const char *text = std::getenv(name);
    if (!text || !*text) return true;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // end == text catches text with no leading number, such as "abc"; a remaining character
    // catches "12x", while "12 " passes because trailing blanks were skipped. Parsing as long long
    // lets a value just beyond int be seen and refused rather than cut down. On failure value
    // stays 0.
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        error = std::string("the setting ") + name + " is not a whole number: " + text;
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

}  // namespace resultslink
