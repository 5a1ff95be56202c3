-- The statements of a shared journal (PostgresJournal); its tables are in
-- postgres-schema.sql, and pg_temp's functions in postgres-session.sql. "Now"
-- is pg_temp.JournalNow() and nothing else. A lease is in seconds; a worker's
-- claim on a page is named by the page's keyword and page and the worker.

-- name: CreationLock
-- Any number, the same in every worker: the lock under which the first makes
-- the harvest.
SELECT pg_advisory_xact_lock(5656108)

-- name: HoldsJournal
-- Read from pg_tables under the statement's own snapshot, taken after the
-- creation lock is granted; to_regclass's catalog lookup may not yet see a
-- table that another worker has just committed.
SELECT EXISTS (SELECT 1 FROM pg_tables
  WHERE schemaname = current_schema() AND tablename = 'schemaversion')

-- name: TablesHeld
-- Whether the database holds a journal, and how many tables it holds.
SELECT count(*) FILTER (WHERE tablename = 'schemaversion') > 0, count(*)
FROM pg_tables WHERE schemaname = current_schema()

-- name: ReadVersion
SELECT coalesce(max(Version), 0) FROM SchemaVersion

-- name: ReadSettings
SELECT Name, Value FROM Settings

-- name: InsertVersion
-- $1 the version.
INSERT INTO SchemaVersion (Version) VALUES ($1)

-- name: InsertSetting
-- $1 the setting's name, $2 its value.
INSERT INTO Settings (Name, Value) VALUES ($1, $2)

-- name: InsertPageClaims
-- $1 keywords, $2 pages: one row per results page of the harvest.
INSERT INTO PageClaims (KeywordIndex, PageIndex)
SELECT k, p FROM generate_series(0, $1::integer - 1) k, generate_series(0, $2::integer - 1) p

-- name: HarvestFinished
SELECT NOT EXISTS (SELECT 1 FROM PageClaims c
  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex)
  AND NOT EXISTS (SELECT 1 FROM FinishedPages f
    WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex))

-- name: ReadRows
-- In harvest order.
SELECT ShopTitle, WangwangId, Address, Sales, Contact, MainBusiness, ShopUrl
FROM Rows r WHERE pg_temp.InHarvest(r.KeywordIndex, r.PageIndex)
ORDER BY KeywordIndex, PageIndex, EntryNumber

-- name: Join
-- $1 the worker. One that starts while no other works on the harvest starts a
-- new run of it: a failed page and pages that held no entries are asked for
-- again. One that joins workers at work leaves their marks alone.
WITH Alone AS (
  SELECT NOT EXISTS (SELECT 1 FROM PageClaims c
    WHERE c.Worker <> $1 AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend)
      AND pg_temp.InHarvest(c.KeywordIndex, c.PageIndex)) AS Yes),
Cleared AS (
  UPDATE PageClaims SET Failed = false, HeldNoEntries = false
  WHERE (Failed OR HeldNoEntries) AND (SELECT Yes FROM Alone)),
Restarted AS (
  UPDATE HarvestState SET Failed = false WHERE (SELECT Yes FROM Alone))
SELECT 1

-- name: ClaimNext
-- $1 the worker, $2 the lease, $3 whether to count. Claims the first page in
-- harvest order that is neither finished, held back nor held, unless the
-- harvest has stopped; gives the stop mark, whether a page was claimed, the
-- page with its handled entries, and how many pages are not finished, counted
-- only when asked, since that reads every page.
WITH Stop AS (SELECT Failed FROM HarvestState),
Unfinished AS (
  SELECT c.KeywordIndex, c.PageIndex FROM PageClaims c
  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex) AND NOT c.HeldNoEntries AND NOT EXISTS (SELECT 1 FROM FinishedPages f
    WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex)),
Next AS (
  SELECT c.KeywordIndex, c.PageIndex FROM PageClaims c
  WHERE pg_temp.InHarvest(c.KeywordIndex, c.PageIndex) AND NOT c.HeldNoEntries
    AND NOT (c.Worker IS NOT NULL AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend))
    AND NOT EXISTS (SELECT 1 FROM FinishedPages f
      WHERE f.KeywordIndex = c.KeywordIndex AND f.PageIndex = c.PageIndex)
    AND NOT (SELECT Failed FROM Stop)
  ORDER BY c.KeywordIndex, c.PageIndex LIMIT 1 FOR UPDATE SKIP LOCKED),
Claimed AS (
  UPDATE PageClaims c SET Worker = $1, Backend = pg_backend_pid(),
    ClaimExpires = pg_temp.JournalNow() + make_interval(secs => $2::integer)
  FROM Next WHERE c.KeywordIndex = Next.KeywordIndex AND c.PageIndex = Next.PageIndex
  RETURNING c.KeywordIndex, c.PageIndex)
SELECT (SELECT Failed FROM Stop), k.KeywordIndex IS NOT NULL,
  coalesce(k.KeywordIndex, 0), coalesce(k.PageIndex, 0),
  array_to_string(ARRAY(SELECT h.EntryNumber FROM HandledEntries h
    WHERE h.KeywordIndex = k.KeywordIndex AND h.PageIndex = k.PageIndex), ','),
  CASE WHEN $3::boolean THEN (SELECT count(*) FROM Unfinished) ELSE 0 END
FROM (SELECT 1) AS One LEFT JOIN Claimed k ON true

-- name: RenewLease
-- $1 keyword, $2 page, $3 worker, $4 lease: the lease renewed while it holds.
UPDATE PageClaims SET Backend = pg_backend_pid(),
  ClaimExpires = pg_temp.JournalNow() + make_interval(secs => $4::integer)
WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
  AND ClaimExpires > pg_temp.JournalNow()

-- name: TakeShop
-- $1 to $4 as RenewLease, $5 the shop, $6 the entry. Renews the lease and,
-- while it holds, claims the shop unless an entry that was handled keeps it or
-- a live worker is about to fetch it; a claim whose worker's lease ran out has
-- lapsed, and this entry's own claim, asked again, holds. Gives whether the
-- lease held and whether the shop is this entry's.
WITH Lease AS (
  UPDATE PageClaims SET Backend = pg_backend_pid(),
    ClaimExpires = pg_temp.JournalNow() + make_interval(secs => $4::integer)
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND ClaimExpires > pg_temp.JournalNow()
  RETURNING 1),
Taken AS (
  INSERT INTO ShopClaims AS s (ShopUrl, KeywordIndex, PageIndex, EntryNumber, Worker)
  SELECT $5, $1::integer, $2::integer, $6::integer, $3 WHERE EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT (ShopUrl) DO UPDATE SET KeywordIndex = excluded.KeywordIndex,
    PageIndex = excluded.PageIndex, EntryNumber = excluded.EntryNumber, Worker = excluded.Worker
  WHERE NOT pg_temp.InHarvest(s.KeywordIndex, s.PageIndex)
     OR (s.KeywordIndex, s.PageIndex, s.EntryNumber, s.Worker)
        = (excluded.KeywordIndex, excluded.PageIndex, excluded.EntryNumber, excluded.Worker)
     OR (NOT EXISTS (SELECT 1 FROM HandledEntries h WHERE h.KeywordIndex = s.KeywordIndex
           AND h.PageIndex = s.PageIndex AND h.EntryNumber = s.EntryNumber)
         AND NOT EXISTS (SELECT 1 FROM PageClaims c WHERE c.KeywordIndex = s.KeywordIndex
           AND c.PageIndex = s.PageIndex AND c.Worker = s.Worker
           AND pg_temp.ClaimHolds(c.ClaimExpires, c.Backend)))
  RETURNING 1)
SELECT EXISTS (SELECT 1 FROM Lease), EXISTS (SELECT 1 FROM Taken)

-- name: KeepEntry
-- $1 to $4 as RenewLease, $5 the entry, $6 its shop, $7 whether it is the
-- page's last, $8 whether it gave a row, $9 to $15 the row. While the lease
-- holds: renews it (the last entry ends it), keeps the entry and its row and
-- finishes the page after its last entry. Gives whether the lease held and the
-- stop mark. Asked again after its answer was lost, it keeps nothing twice,
-- and the last entry, which ended the lease, finds the page finished.
WITH Lease AS (
  UPDATE PageClaims c SET Backend = pg_backend_pid(), ClaimExpires =
    CASE WHEN $7::boolean THEN NULL ELSE pg_temp.JournalNow() + make_interval(secs => $4::integer) END
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND (ClaimExpires > pg_temp.JournalNow()
         OR ($7::boolean AND ClaimExpires IS NULL AND EXISTS (SELECT 1 FROM HandledEntries h
           WHERE h.KeywordIndex = c.KeywordIndex AND h.PageIndex = c.PageIndex
             AND h.EntryNumber = $5::integer)))
  RETURNING 1),
Entry AS (
  INSERT INTO HandledEntries (KeywordIndex, PageIndex, EntryNumber, ShopUrl)
  SELECT $1::integer, $2::integer, $5::integer, $6 WHERE EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING),
Kept AS (
  INSERT INTO Rows (KeywordIndex, PageIndex, EntryNumber, ShopTitle, WangwangId, Address, Sales,
    Contact, MainBusiness, ShopUrl)
  SELECT $1::integer, $2::integer, $5::integer, $9, $10, $11, $12, $13, $14, $15
  WHERE $8::boolean AND EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING),
Finished AS (
  INSERT INTO FinishedPages (KeywordIndex, PageIndex)
  SELECT $1::integer, $2::integer WHERE $7::boolean AND EXISTS (SELECT 1 FROM Lease)
  ON CONFLICT DO NOTHING)
SELECT EXISTS (SELECT 1 FROM Lease), (SELECT Failed FROM HarvestState)

-- name: FinishPage
-- $1 to $3 as RenewLease: a page whose entries were all kept before is
-- finished, while its lease holds.
WITH Lease AS (
  UPDATE PageClaims SET ClaimExpires = NULL
  WHERE KeywordIndex = $1::integer AND PageIndex = $2::integer AND Worker = $3
    AND ClaimExpires > pg_temp.JournalNow()
  RETURNING 1)
INSERT INTO FinishedPages (KeywordIndex, PageIndex)
SELECT $1::integer, $2::integer WHERE EXISTS (SELECT 1 FROM Lease) ON CONFLICT DO NOTHING

-- name: HoldForNextRun
-- $1 to $3 as RenewLease: the page is left for the next run of the harvest.
UPDATE PageClaims SET HeldNoEntries = true, Worker = NULL, ClaimExpires = NULL
WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3

-- name: ReleaseShop
-- $1 the shop, $2 keyword, $3 page, $4 entry, $5 worker: the entry's claim on
-- its shop goes.
DELETE FROM ShopClaims WHERE ShopUrl = $1 AND KeywordIndex = $2 AND PageIndex = $3
  AND EntryNumber = $4 AND Worker = $5

-- name: FailPage
-- $1 to $3 as RenewLease: the page failed, which stops the harvest.
WITH Failing AS (UPDATE PageClaims SET Failed = true, Worker = NULL, ClaimExpires = NULL
  WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3 RETURNING 1)
UPDATE HarvestState SET Failed = true WHERE EXISTS (SELECT 1 FROM Failing)

-- name: ReleasePage
-- $1 to $3 as RenewLease: the page is free for another worker.
UPDATE PageClaims SET Worker = NULL, ClaimExpires = NULL
WHERE KeywordIndex = $1 AND PageIndex = $2 AND Worker = $3
