#pragma once

// Lets a write past a file-size limit (ulimit -f) fail with EFBIG instead of killing the program
// with SIGXFSZ half way through a record; the file output then takes the partial block back.
// Called once by each program at start.
void IgnoreFileSizeSignal();
