# Times calibre's own search over a library made by calibre_library.py with
# the texts the shelf benchmark types, in one process (no start-up per query),
# and prints p50 and p99 in milliseconds.
#   calibre-debug -e calibre_search.py LIBRARY_DIR [ROUNDS]
import sys, time
from calibre.library import db
cache = db(sys.argv[1]).new_api
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 10
typed = ["e", "em", "emi", "emil", "の", "のあ", "Émile", "Émil", "Émi"]
times = []
found = {}
for _ in range(rounds):
    for text in typed:
        cache.clear_search_caches()  # each text searched afresh, as a keystroke is
        t = time.perf_counter()
        ids = cache.search(text)
        times.append((time.perf_counter() - t) * 1000)
        found[text] = len(ids)
times.sort()
at = lambda q: times[min(len(times) - 1, int(q * len(times)))]
print("books", len(cache.all_book_ids()), "p50_ms %.2f p99_ms %.2f max_ms %.2f" % (at(0.5), at(0.99), times[-1]))
print("found", found)
