#!/bin/sh
# calibre's search on the titles of the shared bench library, beside
# bench_shelf_window's BM_SearchKeystrokeToGrid. Builds the calibre library
# once (in memory-backed /dev/shm, where it takes minutes, not an hour),
# then times the same typed texts in one calibre process, and one
# `calibredb search` call with its process start.
#   bench/shelf/calibredb-side-by-side.sh [BOOKS]
set -eu
here=$(dirname "$0")
books="${1:-100000}"
src="${TMPDIR:-/tmp}/zkreader-bench-library-v1/zknReader/Database.sqlite"
lib="/dev/shm/zkreader-bench-calibre-$books"
[ -f "$lib/metadata.db" ] || calibre-debug -e "$here/calibre_library.py" "$src" "$lib" "$books"
calibre-debug -e "$here/calibre_search.py" "$lib" 10
start=$(date +%s.%N)
calibredb search --with-library "$lib" emil >/dev/null || true
echo "calibredb search emil (with process start): $(echo "$(date +%s.%N) - $start" | bc) s"
