// The status lines on row 0 of a form window: today's date and the time of
// day, and the memory still free for allocation. Both write into the current
// window, inside its border, so a title on the border row is left alone.
#pragma once

// "Date & Time" at (0, 1), the date as DD/MM/YY at (0, 13), the time as
// HH:MM:SS at (0, 22).
void show_date_time();
// "Unused Memory left " at (0, 40) and the free bytes, right-aligned in 6
// characters, at (0, 60).
void show_free_memory();
// The figure show_free_memory writes: informative only, 0 to 999999 (a
// machine with more than that free shows 999999).
long free_memory_bytes();
