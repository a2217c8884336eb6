#pragma once

// The process's peak resident memory, for the page records: with one job the peak is reset before
// each input file, so a record's figure is what its page needed (decoding included); with several
// jobs it is the peak of the whole process so far, pages in parallel included.

namespace pageclean {

// The peak resident memory of the process (VmHWM), in megabytes; 0 when the system does not tell.
double PeakResidentMegabytes();

// Starts a new peak at the present resident memory. False when the system does not allow it; the
// peak then keeps counting from the start of the process.
bool ResetPeakResident();

}  // namespace pageclean
