-- The schema of a journal file (SqliteJournal), version Journal::kSchemaVersion
-- in PRAGMA user_version; PRAGMA application_id, SqliteJournal.cpp's
-- kApplicationId ("Vlkj"), marks a journal. Places count keywords and pages
-- from 0 and entries from 1; texts are UTF-8. A journal must hold exactly
-- these tables, as written here (and the sqlite_stat tables of an ANALYZE):
-- change a table's text and every journal made before reads as damaged,
-- unless the version changes too.

-- name: Schema

-- The harvest, one row a setting: KeywordListText, PageCount, ShopType,
-- Region, RatingThreshold, ContactPriority (phone or wangwang),
-- SearchEndpoint, Unique (0 or 1).
CREATE TABLE Settings (
  Name TEXT PRIMARY KEY,
  Value TEXT NOT NULL
) WITHOUT ROWID;
-- Every handled entry, with or without a row.
CREATE TABLE HandledEntries (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  EntryNumber INTEGER NOT NULL,
  ShopUrl TEXT NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
) WITHOUT ROWID;
-- The rows, read in the order of their place. RowNumber is the number the
-- run showed; the rows written out are numbered anew in that order, since a
-- later run keeps rows for places that an earlier one left behind.
CREATE TABLE Rows (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  EntryNumber INTEGER NOT NULL,
  RowNumber TEXT NOT NULL,
  ShopTitle TEXT NOT NULL,
  WangwangId TEXT NOT NULL,
  Address TEXT NOT NULL,
  Sales TEXT NOT NULL,
  Contact TEXT NOT NULL,
  MainBusiness TEXT NOT NULL,
  ShopUrl TEXT NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
) WITHOUT ROWID;
-- Results pages whose last entry to handle is handled.
CREATE TABLE FinishedPages (
  KeywordIndex INTEGER NOT NULL,
  PageIndex INTEGER NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex)
) WITHOUT ROWID;
-- One row: the number of the next row.
CREATE TABLE RunState (
  NextRowIndex INTEGER NOT NULL
);
INSERT INTO RunState (NextRowIndex) VALUES (1);
