// malloc raises its threshold for mapping a block of its own to the size of
// the largest block freed, up to 32 MB. The history file (2.5 MB with a
// week on 40 channels) is read at start and written every five minutes: from
// the second time on, its buffer would come from the heap and stay there
// after it is freed, 2.5 MB more RSS for as long as Velmon runs.
#pragma once

namespace velmon::app {

// Keeps every block of 128 KiB or more in a mapping of its own, given back
// to the system when freed. Before the first large block.
void keepLargeBlocksApart();

}  // namespace velmon::app
