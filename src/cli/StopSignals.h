#pragma once

namespace velkor {

// The first SIGINT or SIGTERM asks the run to stop; a second one ends the
// program at once, writing nothing, with 128 plus its number.
void CatchStopSignals();

// The signal that asked the run to stop, or 0.
int StopSignal();

}  // namespace velkor
