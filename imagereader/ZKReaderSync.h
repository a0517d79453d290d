#pragma once

#include <memory>

class ZKNBook;

// Sends the book's reading state to the cloud (node 1 marked first). The
// answer comes later on the main loop and touches only the book: a date
// stamps it and clears its flags; a failure keeps them for the next try.
// Nothing is sent without a book or a sync manager.
void ZKReaderSyncBook(const std::shared_ptr<ZKNBook>& book);
