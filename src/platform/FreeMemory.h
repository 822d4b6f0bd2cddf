#pragma once

// Hands the memory the program has freed back to the system. The allocator
// keeps freed memory for later allocations (in every thread's arena), so a
// screen that built many widgets or decoded large pictures would go on
// holding its peak after it closed; the main window calls this when a
// screen has gone.
void ReturnFreedMemory();
