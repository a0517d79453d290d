#!/bin/sh
# Start to the first listing: bench_app_launch over the shared bench library
# and over a copy cut to its first BOOKS books, beside `calibredb list` (with
# its process start) on a calibre library of the same BOOKS titles, built
# once in memory-backed /dev/shm (calibre adds ~100 books/s).
#   bench/app/calibredb-side-by-side.sh BUILD_DIR [BOOKS]
set -eu
here=$(dirname "$0")
build="$1"
books="${2:-10000}"
src="${TMPDIR:-/tmp}/zkreader-bench-library-v1/zknReader"
cut="/dev/shm/zkreader-bench-library-$books"
lib="/dev/shm/zkreader-bench-calibre-$books"
"$build/bench/app/bench_app_launch"
if [ ! -f "$cut/zknReader/Database.sqlite" ]; then
  mkdir -p "$cut/zknReader"
  cp "$src/Database.sqlite" "$cut/zknReader/"
  ln -sfn "$src/Books" "$cut/zknReader/Books"
  # The indexes with the store's own collation cannot be updated by sqlite3;
  # the store makes them again when it opens.
  for index in $(sqlite3 "$cut/zknReader/Database.sqlite" \
      "SELECT name FROM sqlite_master WHERE type='index' AND sql LIKE '%zk_localized%'"); do
    sqlite3 "$cut/zknReader/Database.sqlite" "DROP INDEX \"$index\""
  done
  sqlite3 "$cut/zknReader/Database.sqlite" "DELETE FROM Book WHERE Z_PK > $books; VACUUM;"
fi
"$build/bench/app/bench_app_launch" "$cut"
[ -f "$lib/metadata.db" ] || calibre-debug -e "$here/../shelf/calibre_library.py" "$src/Database.sqlite" "$lib" "$books"
for run in 1 2 3 4 5 6 7 8 9 10; do
  start=$(date +%s.%N)
  calibredb list --with-library "$lib" >/dev/null 2>&1
  echo "$(date +%s.%N) - $start" | bc
done | sort -n | awk '{ t[NR] = $1 } END { printf "calibredb list, %d books, 10 runs: median %.1f ms, worst %.1f ms\n", '"$books"', (t[5] + t[6]) * 500, t[10] * 1000 }'
