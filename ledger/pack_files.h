// Pack: removes for good every record of the three tables that is marked for
// deletion, and rebuilds their indexes. Not undoable (the menu note says to
// back up first).
#pragma once

// Action of "P Pack items awaiting deletion": takes down and disposes of the
// menu, writes its progress over the backdrop, and waits for a key.
void pack_files();
