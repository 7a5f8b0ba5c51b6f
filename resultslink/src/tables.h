// The report tables: their names and item columns, the one list every
// statement of the library is built from. Table and column names never come
// from a caller: a name handed to OpenResultsDb only selects an entry here.
#ifndef RESULTSLINK_TABLES_H
#define RESULTSLINK_TABLES_H

#include <string>
#include <vector>

namespace resultslink {

struct Column {
    const char *name;
    bool integer;  // INTEGER, else TEXT
};

struct Table {
    const char *name;  // bare name; qualified by the backend
    std::vector<Column> columns;  // after project, case_no, seq
};

// Every report table, in the order the schema lists them.
const std::vector<Table> &reportTables();

// The tables of study summaries. They come after the Publication record in
// the schema and have no row counts in it, so that a database made before
// them keeps its record as it was.
const std::vector<Table> &studyTables();

// The table named `name` ("W_Results" or "dbo.W_Results"), or null.
const Table *findTable(const std::string &name);

// CREATE TABLE for `table` under `qualifiedName` (bare or schema-qualified).
std::string createTableSql(const Table &table, const std::string &qualifiedName);

// The record of the publications: one row per project, case and report,
// describing the rows the report tables hold for them.
extern const char *const kPublicationTable;

// The Publication column that counts the rows of `table` ("rows_w_results").
std::string rowsColumn(const Table &table);

// CREATE TABLE for the Publication record under `qualifiedName`.
std::string createPublicationSql(const std::string &qualifiedName);

// Every table's CREATE TABLE, the Publication record after the report
// tables, the study tables last, under `schema`
// (created too) or bare names.
std::string schemaSql(const std::string &schema);

// The columns' names after project, case_no and seq, comma-separated.
std::string columnList(const Table &table);

}  // namespace resultslink

#endif
