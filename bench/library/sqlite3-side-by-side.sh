#!/bin/sh
# The queries of the library benchmarks in the sqlite3 shell on the same file,
# for side-by-side figures. The search is the file's own folded-column scan
# (what the store did before it kept the folded index in memory).
set -eu
db="${1:-${TMPDIR:-/tmp}/zkreader-bench-library-v1/zknReader/Database.sqlite}"
sqlite3 "$db" <<'SQL'
.timer on
SELECT count(*) FROM Book AS t LEFT JOIN BookUserFolder AS j ON j.Z_PK = t.folder
  WHERE (j.type IS NOT 3) AND (j.type IS NOT 4);
SELECT count(*) FROM Book AS t JOIN BookUserFolder AS j ON j.Z_PK = t.folder WHERE j.folderID = 'LIBRARY';
SELECT t.Z_PK, t.bookID, t.bookName, t.bookNameKana, t.writerName, t.writerNameKana FROM Book AS t
  LEFT JOIN BookUserFolder AS j ON j.Z_PK = t.folder WHERE (j.type IS NOT 3) AND (j.type IS NOT 4)
  ORDER BY t.bookNameKana LIMIT 5000;
SELECT count(*) FROM Book WHERE instr(Z_F_bookName, 'e') > 0 OR instr(Z_F_bookNameKana, 'e') > 0
  OR instr(Z_F_writerName, 'e') > 0 OR instr(Z_F_writerNameKana, 'e') > 0;
SELECT count(*) FROM Book WHERE instr(Z_F_bookName, 'emil') > 0 OR instr(Z_F_bookNameKana, 'emil') > 0
  OR instr(Z_F_writerName, 'emil') > 0 OR instr(Z_F_writerNameKana, 'emil') > 0;
SELECT count(*) FROM Book WHERE instr(Z_F_bookName, 'の') > 0 OR instr(Z_F_bookNameKana, 'の') > 0
  OR instr(Z_F_writerName, 'の') > 0 OR instr(Z_F_writerNameKana, 'の') > 0;
SELECT count(*) FROM Book WHERE instr(Z_F_bookName, 'emile') > 0 OR instr(Z_F_bookNameKana, 'emile') > 0
  OR instr(Z_F_writerName, 'emile') > 0 OR instr(Z_F_writerNameKana, 'emile') > 0;
SQL
# The other candidate for the folded index: an FTS5 trigram table over the
# same folded values (texts under three characters cannot use it and scan).
sqlite3 "$db" <<'SQL'
ATTACH ':memory:' AS m;
.timer on
CREATE VIRTUAL TABLE m.folded USING fts5(a, b, c, d, tokenize = 'trigram');
INSERT INTO m.folded(rowid, a, b, c, d)
  SELECT Z_PK, Z_F_bookName, Z_F_bookNameKana, Z_F_writerName, Z_F_writerNameKana FROM Book;
SELECT count(*) FROM m.folded WHERE folded MATCH '"emil"';
SELECT count(*) FROM m.folded WHERE folded MATCH '"emile"';
SELECT count(*) FROM m.folded WHERE folded MATCH '"zzq"';
SELECT count(*) FROM m.folded WHERE folded MATCH '"かきく"';
SELECT count(*) FROM m.folded WHERE a LIKE '%の%' OR b LIKE '%の%' OR c LIKE '%の%' OR d LIKE '%の%';
SQL
