// What both programs do in main() before their start-up: the standard
// streams made safe, the console started, the engine's errors shown in the
// full-screen error window, and the tables closed when redirected keys run
// out.
#pragma once

// Runs `start_up`, which never returns; returns 1 only when the standard
// streams cannot be made safe (nothing has been opened then).
int program_main(void (*start_up)());
