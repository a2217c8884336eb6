/*
 * Reads the process's peak resident memory from Linux's /proc/self/status and restarts it through
 * /proc/self/clear_refs; both return a neutral value when the file cannot be used.
 */
#include "PeakMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace pageclean {

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Only a line that starts with "VmHWM:" counts; the six characters are skipped and the
        // figure after them is read in kilobytes.
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream fields(line.substr(6));
        double kilobytes = 0.0;
        fields >> kilobytes;
        constexpr double kKilobytesPerMegabyte = 1024.0;
        return kilobytes / kKilobytesPerMegabyte;
    }
    // No such line, or no readable file.
    return 0.0;
}

bool ResetPeakResident() {
    // Writing 5 to clear_refs resets the peak resident set size (Linux 4.0 and later).
    std::ofstream clearRefs("/proc/self/clear_refs");
    if (!clearRefs) return false;
    clearRefs << "5";
    clearRefs.flush();
    // True only when the write went through.
    return static_cast<bool>(clearRefs);
}

}  // namespace pageclean
