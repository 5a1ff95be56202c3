-- The schema of a shared journal (PostgresJournal): one database, one
-- harvest. Its version, Journal::kSchemaVersion, is the one row of
-- SchemaVersion. Settings, HandledEntries, Rows and FinishedPages are the
-- journal file's tables (sqlite-schema.sql), with the same names and columns,
-- but Rows.RowNumber is NULL, since rows are numbered in harvest order when
-- the output is written, and there is no RunState. PageClaims, ShopClaims and
-- HarvestState are for the workers. psql shows the names in lower case.

-- name: Schema
CREATE TABLE SchemaVersion (
  Version integer NOT NULL
);
CREATE TABLE Settings (
  Name text PRIMARY KEY,
  Value text NOT NULL
);
CREATE TABLE HandledEntries (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  ShopUrl text NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
);
CREATE TABLE Rows (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  RowNumber text,
  ShopTitle text NOT NULL,
  WangwangId text NOT NULL,
  Address text NOT NULL,
  Sales text NOT NULL,
  Contact text NOT NULL,
  MainBusiness text NOT NULL,
  ShopUrl text NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex, EntryNumber)
);
CREATE TABLE FinishedPages (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  PRIMARY KEY (KeywordIndex, PageIndex)
);
-- One row per results page: the worker that holds it (host:process/journal;
-- a finished page keeps the one that finished it), the database server's
-- process of its connection, when its lease runs out, whether it failed or
-- held no entries in this run.
CREATE TABLE PageClaims (
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  Worker text,
  Backend integer,
  ClaimExpires timestamptz,
  Failed boolean NOT NULL DEFAULT false,
  HeldNoEntries boolean NOT NULL DEFAULT false,
  PRIMARY KEY (KeywordIndex, PageIndex)
);
-- With --unique: each shop once, with the entry and worker that claimed it.
CREATE TABLE ShopClaims (
  ShopUrl text PRIMARY KEY,
  KeywordIndex integer NOT NULL,
  PageIndex integer NOT NULL,
  EntryNumber integer NOT NULL,
  Worker text NOT NULL
);
-- One row: true once a results page has failed, until a worker starts on the
-- harvest while nobody works on it.
CREATE TABLE HarvestState (
  Failed boolean NOT NULL
);
INSERT INTO HarvestState (Failed) VALUES (false)
