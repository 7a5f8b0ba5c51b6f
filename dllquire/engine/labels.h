// Label texts: a stored label begins with its alignment prefix character.
#ifndef QUIRE_LABELS_H
#define QUIRE_LABELS_H

// Apostrophe (left), double quote (right) and caret (centred).
inline bool isLabelPrefix(char c) { return c == '\'' || c == '"' || c == '^'; }

// The text of a stored label without its prefix character.
inline const char *labelBody(const char *stored) {
    return isLabelPrefix(stored[0]) ? stored + 1 : stored;
}

// Copies at most size - 1 bytes of `text` and terminates; returns dest.
char *copyBounded(char *dest, const char *text, unsigned long size);

#endif
