// One field of a delimited export: the cell's text, written and followed by
// the separator, and collected into the row item list.
#ifndef QUIRE_REPORT_FIELDS_H
#define QUIRE_REPORT_FIELDS_H

#include "CQuire.h"
#include "report_file.h"
#include "row_items.h"

// The two exports treat text differently: the whole-sheet report trims
// leading whitespace and leaves rule lines ("***", "---") out of the item
// list; the equipment report keeps texts as they are.
enum class FieldRules { Report, Equipment };

struct FieldTarget {
    ReportFile *file;
    const char *separator;
    size_t separatorLength;
    RowItems *items;  // null when nothing is published
};

// Writes the field of the cell at 0-based (col, row).
void exportField(CQuire &q, short col, short row, FieldRules rules, const FieldTarget &out);

#endif
