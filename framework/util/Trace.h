#pragma once

// Appends a line to the rotating trace file: trace1.txt and trace2.txt in the current folder,
// each reused (truncated) after the other has taken 100000 characters.
void Trace(const char* text);
