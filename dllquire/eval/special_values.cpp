#include "CQuire.h"
#include "special_values.h"

// The special double of ERR (254), NA (253) or the text-result marker (255):
// the top 16 bits set, the lower 48 zero. Other codes have no special value.
double CQuire::ssErrValue(unsigned char code) {
    switch (code) {
        case TYPE_ERR: return doubleFromBits(kErrBits);
        case TYPE_NA: return doubleFromBits(kNaBits);
        case TYPE_TEXT_MARKER: return doubleFromBits(kTextMarkerBits);
        default: return 0.0;
    }
}
