// Reading what the user typed into a channel entry.
#pragma once

// The channel value a typed text stands for: its leading number, brought into 0..255;
// text that does not begin with a number, and "nan", read as 0.
int channel_from_text (const char *text);
