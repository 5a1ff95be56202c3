-- The statements of a journal file (SqliteJournal); its tables are in
-- sqlite-schema.sql. "?" parameters are bound in order.

-- name: SchemaObjects
-- Every table, index, view and trigger, as "type|name|table|sql", sorted.
SELECT type || '|' || name || '|' || tbl_name || '|' || coalesce(sql, '')
FROM sqlite_schema ORDER BY 1

-- name: ReadApplicationId
PRAGMA application_id

-- name: ReadUserVersion
PRAGMA user_version

-- name: ObjectCount
SELECT count(*) FROM sqlite_schema

-- name: WriteAhead
-- A committed entry survives a kill and a power cut.
PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;

-- name: ReadSettings
SELECT Name, Value FROM Settings

-- name: ReadRunState
SELECT NextRowIndex FROM RunState

-- name: ReadFinishedPages
SELECT KeywordIndex, PageIndex FROM FinishedPages

-- name: ReadHandledEntries
SELECT KeywordIndex, PageIndex, EntryNumber, ShopUrl FROM HandledEntries

-- name: InsertSetting
-- The setting's name and value.
INSERT INTO Settings (Name, Value) VALUES (?, ?)

-- name: InsertEntry
-- The entry's place and its shop.
INSERT INTO HandledEntries (KeywordIndex, PageIndex, EntryNumber, ShopUrl) VALUES (?, ?, ?, ?)

-- name: InsertRow
-- The entry's place and its row.
INSERT INTO Rows (KeywordIndex, PageIndex, EntryNumber, RowNumber, ShopTitle, WangwangId,
  Address, Sales, Contact, MainBusiness, ShopUrl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)

-- name: UpdateRunState
-- The number of the next row.
UPDATE RunState SET NextRowIndex = ?

-- name: InsertFinishedPage
-- The page's place.
INSERT OR IGNORE INTO FinishedPages (KeywordIndex, PageIndex) VALUES (?, ?)

-- name: ReadRows
-- In harvest order, to be numbered in that order.
SELECT ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl
FROM Rows ORDER BY KeywordIndex, PageIndex, EntryNumber
