-- The results database: the tables the text reports are published to, and
-- the summaries of studies.
--
-- resultslink creates them when they are missing. On PostgreSQL they live in
-- the schema dbo, as below; SQLite has no schemas, and there the same tables
-- carry their bare names (Y, Y_CapitalSummary, V, W, W_Results, X).
--
-- Every table starts with the publication's key:
--   project, case_no  the two arguments of OpenResultsDb, or where they are 0
--                     the settings RESULTSLINK_PROJECT and RESULTSLINK_CASE
--                     (0 when unset)
--   seq               the Update call's number within its publication, from 1,
--                     counted over all the tables of the report, so ordering
--                     by seq gives the rows in report order
-- then the report's texts, exactly as they stand in the text file. W_Results
-- holds one row per item of a cash-flow row: item_index counts them from 0.
--
-- A publication replaces all the rows of its project and case in the tables
-- of its report, in one transaction: readers see the previous publication
-- whole until the new one is committed whole. A band of the equipment report
-- exported to the end of the report (call mode 2 or more) adds its rows
-- after those stored before, its seq going on from theirs.

CREATE SCHEMA IF NOT EXISTS dbo;

CREATE TABLE IF NOT EXISTS dbo.Y (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    section TEXT,
    item0 TEXT,
    item1 TEXT,
    item2 TEXT,
    PRIMARY KEY (project, case_no, seq)
);

CREATE TABLE IF NOT EXISTS dbo.Y_CapitalSummary (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    item0 TEXT,
    item1 TEXT,
    item2 TEXT,
    item3 TEXT,
    item4 TEXT,
    item5 TEXT,
    item6 TEXT,
    item7 TEXT,
    PRIMARY KEY (project, case_no, seq)
);

CREATE TABLE IF NOT EXISTS dbo.V (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    section TEXT,
    item0 TEXT,
    item1 TEXT,
    item2 TEXT,
    PRIMARY KEY (project, case_no, seq)
);

CREATE TABLE IF NOT EXISTS dbo.W (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    name TEXT,
    unit TEXT,
    item1 TEXT,
    item2 TEXT,
    PRIMARY KEY (project, case_no, seq)
);

CREATE TABLE IF NOT EXISTS dbo.W_Results (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    section TEXT,
    name TEXT,
    unit TEXT,
    item_index INTEGER NOT NULL,
    item TEXT,
    PRIMARY KEY (project, case_no, seq, item_index)
);

CREATE TABLE IF NOT EXISTS dbo.X (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    item0 TEXT,
    item1 TEXT,
    item2 TEXT,
    item3 TEXT,
    item4 TEXT,
    item5 TEXT,
    item6 TEXT,
    PRIMARY KEY (project, case_no, seq)
);

-- The record of the publications, written in the same transaction as their
-- rows: one row per project, case and report, describing what the report
-- tables now hold for them.
--   report          the report's name (CASHFLOW.TXT); a program that
--                   publishes without naming one gets its tables' names
--   published_at    when the latest publication or band was committed, in
--                   UTC (2027-01-01T12:00:00Z)
--   source          the worksheet file the rows were exported from
--   engine_version  the version of the engine that exported them
--   rows_<table>    the rows of that table the report's publication stored,
--                   its bands added up; NULL for the tables the report
--                   does not fill
CREATE TABLE IF NOT EXISTS dbo.Publication (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    report TEXT NOT NULL,
    published_at TEXT NOT NULL,
    source TEXT,
    engine_version TEXT,
    rows_y INTEGER,
    rows_y_capitalsummary INTEGER,
    rows_v INTEGER,
    rows_w INTEGER,
    rows_w_results INTEGER,
    rows_x INTEGER,
    PRIMARY KEY (project, case_no, report)
);

-- Study summaries, published by `quire montecarlo --publish-stats` and
-- `quire sensitivity --publish-stats`; a publication replaces the rows of its
-- project and case, like a report's. One row per statistic:
--   study      montecarlo or sensitivity
--   output     the output as the study named it (B14, NPV)
--   input      the input for statistics of an input and the output
--              (rank_correlation; the tornado's low, high, output_at_low,
--              output_at_high, swing); empty for the output's own (mean,
--              sd, p5 ... p95, min, max, iterations, err, na, below,
--              p_below, base)
--   statistic  its name, as above
--   value      the number at full precision, ERR or NA
CREATE TABLE IF NOT EXISTS dbo.StudyStats (
    project INTEGER NOT NULL,
    case_no INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    study TEXT,
    output TEXT,
    input TEXT,
    statistic TEXT,
    value TEXT,
    PRIMARY KEY (project, case_no, seq)
);
