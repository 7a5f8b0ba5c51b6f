// Code pages through iconv.
#if !defined(_WIN32)
#include <cerrno>
#include <iconv.h>

#include "wk1/code_page_platform.h"

namespace sheetfile::wk1conv {

// Owns the iconv handle. The direction is kept because convert skips bad input differently each
// way.
struct CodePage::Converter {
    explicit Converter(iconv_t h, Direction d) : handle(h), direction(d) {}
    ~Converter() { iconv_close(handle); }
    iconv_t handle;
    Direction direction;
};

void CodePage::Close::operator()(Converter *converter) const { delete converter; }

CodePage::ConverterPtr openConverter(const char *name, Direction direction) {
    // iconv_open takes the target encoding first and the source second.
    const iconv_t handle = direction == Direction::fromUtf8 ? iconv_open(name, "UTF-8")
                                                            : iconv_open("UTF-8", name);
    if (handle == iconv_t(-1)) return nullptr;
    return CodePage::ConverterPtr(new CodePage::Converter(handle, direction));
}

std::string convert(CodePage::Converter &converter, const char *text, size_t n, bool *lossy) {
    // A first guess at the size, not a limit: the buffer doubles whenever iconv reports E2BIG.
    std::string out(n * 3 + 8, '\0');
    size_t used = 0;
    char *in = const_cast<char *>(text);  // iconv's declaration lacks the const
    size_t inLeft = n;
    // Puts the converter back in its initial state, since the same one serves many texts and the
    // last may have ended midway.
    iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    for (;;) {
        // Worked out anew each round, because a resize can move the buffer.
        char *at = &out[used];
        size_t outLeft = out.size() - used;
        const size_t done = inLeft ? iconv(converter.handle, &in, &inLeft, &at, &outLeft)
                                   : iconv(converter.handle, nullptr, nullptr, &at, &outLeft);
        const int error = errno;
        used = out.size() - outLeft;
        if (done != size_t(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (error == E2BIG) {
            // iconv has already moved in and inLeft past what it converted, so the next round goes
            // on from there.
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one character the converter cannot take. From
        // UTF-8 that is a whole sequence, or one byte that starts none.
        size_t skip = 1;
        // A euro sign that the code page lacks is three bytes of UTF-8 and gives one '?', not
        // three. Towards UTF-8 the skip stays at one byte.
        if (converter.direction == Direction::fromUtf8)
            if (size_t sequence = utf8SequenceLength(reinterpret_cast<unsigned char *>(in), inLeft))
                skip = sequence;
        // The '?' is stored directly, without iconv's own check for room.
        if (used == out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        in += skip;
        // lossy is only ever set here, so the caller has to start it at false.
        inLeft -= skip;
        *lossy = true;
    }
    out.resize(used);
    return out;
}

}  // namespace sheetfile::wk1conv
#endif
