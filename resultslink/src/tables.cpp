/*
 * Holds the table definitions as data and generates SQL text from them. The report and study lists
 * are each built once, on first use, and findTable returns pointers into them. The CREATE TABLE,
 * column list and row count names are all derived from these entries, so a change to an entry
 * reaches each of them together. schemaSql joins the pieces into one script.
 */
#include "tables.h"

#include <cctype>

namespace resultslink {

namespace {

// Column keeps only the pointer, so the names must outlive the tables; string literals do.
std::vector<Column> textColumns(std::initializer_list<const char *> names) {
    std::vector<Column> columns;
    for (const char *name : names) columns.push_back({name, false});
    return columns;
}

std::vector<Table> makeTables() {
    return {
        {"Y", textColumns({"section", "item0", "item1", "item2"})},
        {"Y_CapitalSummary", textColumns({"item0", "item1", "item2", "item3", "item4", "item5",
                                          "item6", "item7"})},
        {"V", textColumns({"section", "item0", "item1", "item2"})},
        {"W", textColumns({"name", "unit", "item1", "item2"})},
        {"W_Results", {{"section", false}, {"name", false}, {"unit", false},
                       {"item_index", true}, {"item", false}}},
        {"X", textColumns({"item0", "item1", "item2", "item3", "item4", "item5", "item6"})},
    };
}

// Summaries of studies (Monte Carlo statistics, sensitivity swings): one row
// per statistic of an output, or of an output and an input.
std::vector<Table> makeStudyTables() {
    return {{"StudyStats", textColumns({"study", "output", "input", "statistic", "value"})}};
}

}  // namespace

// The static list is never changed after it is built, so references and Table pointers taken from
// it stay valid while the program runs.
const std::vector<Table> &reportTables() {
    static const std::vector<Table> tables = makeTables();
    return tables;
}

const std::vector<Table> &studyTables() {
    static const std::vector<Table> tables = makeStudyTables();
    return tables;
}

// Matches the exact letter case after dropping one leading "dbo.", so "dbo.W_Results" and
// "W_Results" give the same entry. The Publication record is in neither list and gives null.
const Table *findTable(const std::string &name) {
    const std::string prefix = "dbo.";
    std::string bare =
        name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
    for (const auto *list : {&reportTables(), &studyTables()})
        for (const Table &table : *list)
            if (bare == table.name) return &table;
    return nullptr;
}

// For Y this gives "section, item0, item1, item2". The order is that of the entry, so values bound
// against this list must follow it.
std::string columnList(const Table &table) {
    std::string list;
    for (const Column &column : table.columns) {
        if (!list.empty()) list += ", ";
        list += column.name;
    }
    return list;
}

// W_Results holds one row per item, so its key also takes the item's index.
std::string createTableSql(const Table &table, const std::string &qualifiedName) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + qualifiedName +
                      " (\n    project INTEGER NOT NULL,\n    case_no INTEGER NOT NULL,\n"
                      "    seq INTEGER NOT NULL";
    std::string key = "project, case_no, seq";
    for (const Column &column : table.columns) {
        sql += ",\n    " + std::string(column.name) +
               (column.integer ? " INTEGER NOT NULL" : " TEXT");
        // Marking a column as integer also makes it part of the primary key, which is why it is
        // NOT NULL. For W_Results the key becomes project, case_no, seq, item_index.
        if (column.integer) key += std::string(", ") + column.name;
    }
    return sql + ",\n    PRIMARY KEY (" + key + ")\n);\n";
}

const char *const kPublicationTable = "Publication";

// Y_CapitalSummary becomes "rows_y_capitalsummary". createPublicationSql names its count columns
// through this function, so statements that fill them should do the same.
std::string rowsColumn(const Table &table) {
    std::string column = std::string("rows_") + table.name;
    for (char &c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return column;
}

// A report's tables carry a count; the others stay NULL.
std::string createPublicationSql(const std::string &qualifiedName) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + qualifiedName +
                      " (\n    project INTEGER NOT NULL,\n    case_no INTEGER NOT NULL,\n"
                      "    report TEXT NOT NULL,\n    published_at TEXT NOT NULL,\n"
                      "    source TEXT,\n    engine_version TEXT";
    // Each report table adds a column here. CREATE TABLE IF NOT EXISTS leaves an existing record
    // as it is, so a database made earlier does not gain the column of a table added later.
    for (const Table &table : reportTables()) sql += ",\n    " + rowsColumn(table) + " INTEGER";
    return sql + ",\n    PRIMARY KEY (project, case_no, report)\n);\n";
}

// The schema statement comes first because the qualified names depend on it. With "dbo" a table is
// created as dbo.Y, with an empty schema as Y and without a CREATE SCHEMA line. Every statement
// uses IF NOT EXISTS, so the script can run again on a database that already has the tables.
std::string schemaSql(const std::string &schema) {
    std::string sql = schema.empty() ? "" : "CREATE SCHEMA IF NOT EXISTS " + schema + ";\n";
    auto qualified = [&](const char *name) { return schema.empty() ? name : schema + "." + name; };
    for (const Table &table : reportTables())
        sql += "\n" + createTableSql(table, qualified(table.name));
    sql += "\n" + createPublicationSql(qualified(kPublicationTable));
    for (const Table &table : studyTables()) sql += "\n" + createTableSql(table, qualified(table.name));
    return sql;
}

}  // namespace resultslink
