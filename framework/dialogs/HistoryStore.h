// The history store: one shared block holding the texts entered into input
// lines, in lists keyed by a history id, newest first. The application starts
// it at start-up and ends it at shut-down. Nothing here ever reads or writes
// outside the block, and a full block drops its oldest entries, never fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Size in bytes of the block `startHistory` allocates. It must exceed 259 so a
// single entry of 255 characters always fits; a smaller setting is raised to 260.
extern uint16_t historySize;
// Offset of the first free byte of the block: 1 when the store is empty, 0 when
// no block is allocated.
extern uint16_t historyUsed;

// Allocates a cleared block of `historySize` bytes (replacing any earlier one).
void startHistory();
// Frees the block; the queries then answer as for an empty store.
void endHistory();
// Empties the store without freeing the block.
void clearHistory();

// Makes `text` (cut to 255 characters) the newest entry of list `id`. An empty
// text is ignored; an equal text already in that list is moved to the front; the
// oldest entries of any list are dropped until the new one fits.
void historyAdd(uint8_t id, std::string_view text);
// Number of entries in list `id`.
uint16_t historyCount(uint8_t id);
// Entry `index` of list `id` (0 is the newest); empty when there is none.
std::string historyText(uint8_t id, int index);

// The raw block, for tests that check its layout: `historyUsed` bytes are meaningful.
const uint8_t* historyBlock();

} // namespace qv
