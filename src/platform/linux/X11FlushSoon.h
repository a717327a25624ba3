#pragma once

typedef struct _XDisplay Display;

// The requests of one pass of the event loop (a frame, the cut that goes with
// it) leave in one write, when the loop next looks for work, not one write
// each. Without an event loop they leave at once.
void x11FlushSoon(Display* display);
