# Builds a calibre library with the titles and writers of the shared bench
# library (the first LIMIT books), for the side-by-side search figures.
#   calibre-debug -e calibre_library.py SOURCE.sqlite LIBRARY_DIR LIMIT
import sqlite3, sys, time
from calibre.library import db
from calibre.ebooks.metadata.book.base import Metadata
src, dest, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
rows = sqlite3.connect(src).execute(
    "SELECT bookName, writerName FROM Book ORDER BY Z_PK LIMIT ?", (limit,)).fetchall()
cache = db(dest).new_api
t = time.time()
for i, (name, writer) in enumerate(rows):
    mi = Metadata(name or 'untitled', [writer or 'unknown'])
    cache.create_book_entry(mi, apply_import_tags=False)
print("books", len(rows), "seconds", round(time.time() - t, 1))
