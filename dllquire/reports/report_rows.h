// Which rows of a report reach which table of the results database.
#ifndef QUIRE_REPORT_ROWS_H
#define QUIRE_REPORT_ROWS_H

#include "report_names.h"
#include "report_sections.h"
#include "row_items.h"

// Publishes one written row (0-based sheet row `row`) of `report` by the
// report's row rules; some rules change the section first.
void publishRow(Report report, int row, const RowItems &items, Section &section);

// Splits a cash-flow item 0, "Name  (UNIT)", into its name and unit. Without
// both markers the name is empty and the unit is the whole text. Each output
// holds at least RowItems::kMaxItemLength + 1 bytes.
void splitNameUnit(const char *text, char *name, char *unit);

#endif
