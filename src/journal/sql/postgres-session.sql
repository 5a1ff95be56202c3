-- The rules of a shared journal, made for each session (and again after a
-- lost connection is made again), so that no statement spells them out again.

-- name: SessionFunctions

-- JournalNow: "now" for every statement, the database server's clock, so
-- that the workers' clocks need not agree. velkor.clock_offset, an interval
-- that only tests set, moves it on for the session.
CREATE FUNCTION pg_temp.JournalNow() RETURNS timestamptz
LANGUAGE sql VOLATILE AS
'SELECT clock_timestamp() + coalesce(nullif(current_setting(''velkor.clock_offset'', true), ''''), ''0'')::interval';

-- ClaimHolds: a claim holds while its lease has not run out and its worker's
-- connection is still open. A worker that dies with its machine up closes its
-- connection, so its page is free at once; one whose machine or network is
-- lost keeps it until the lease runs out. A claim whose lease or worker is
-- NULL does not hold.
CREATE FUNCTION pg_temp.ClaimHolds(expires timestamptz, backend integer) RETURNS boolean
LANGUAGE sql VOLATILE AS
'SELECT coalesce(expires > pg_temp.JournalNow() AND backend IN (SELECT pid FROM pg_stat_activity), false)';

-- InHarvest: whether a page is one of the harvest's. Anyone who may write to
-- the database may add a page, or rows of one, that the harvest does not
-- have: never claimed, waited for, counted as unfinished or written out. The
-- harvest's size (velkor.keyword_count, velkor.page_count) is set for the
-- session once its settings are known.
CREATE FUNCTION pg_temp.InHarvest(keywordIndex integer, pageIndex integer) RETURNS boolean
LANGUAGE sql STABLE AS
'SELECT keywordIndex >= 0 AND keywordIndex < current_setting(''velkor.keyword_count'')::integer
   AND pageIndex >= 0 AND pageIndex < current_setting(''velkor.page_count'')::integer'
