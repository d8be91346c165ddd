// Closed row sets freed away from the user-interface thread. Freeing a 100,000-row list takes
// over 10 ms, which a search would otherwise spend before sending its batch.
#pragma once

#include "Backend.h"

// Frees rows on a worker thread; a small row set is freed at once on the calling thread.
void ReleaseRowsLater(RowSet&& rows);
