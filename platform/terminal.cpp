#include "platform/terminal.h"

#include "platform/key_sources.h"

bool terminal_open(bool) { return false; }
bool terminal_is_open() { return false; }
void terminal_close() {}
void terminal_draw() {}
int terminal_next_key() { return redirected_next_key(); }
