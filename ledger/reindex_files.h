// Reindex: rebuilds every index file of the three tables from its table,
// with the key expression stored in each file.
#pragma once

// Action of "R Reindex Options,Accounts & Names": takes down and disposes of
// the menu, clears the screen, rebuilds with two progress lines, and disposes
// of the current window.
void reindex_files();
