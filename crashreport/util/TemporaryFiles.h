#pragma once

// Files and folders that exist only while the tool runs: the folder the diagnostic collection
// writes into and an archive being written. Their owners remove them on every ordinary path.
// When the tool is ended by SIGTERM, SIGINT or SIGHUP (a desktop's "End Process", a closed
// terminal), a watcher thread removes whatever is still registered, then lets the signal end the
// process as it would have. SIGKILL cannot be caught: what it leaves is swept at a later start.

#include <string>

namespace crashreport {

class TemporaryFiles {
public:
    // Registers every entry of folder whose name begins with namePrefix for the span of the
    // object's life.
    class Registration {
    public:
        Registration(std::string folder, std::string namePrefix);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        // Removes the matching entries now; they stay registered.
        void RemoveNow() const;

    private:
        int token_;
        std::string folder_;
        std::string namePrefix_;
    };

    // Installs the signal handlers and starts the watcher; later calls do nothing. Handlers do
    // not survive exec, so programs this one starts keep the default behaviour.
    static void RemoveOnTermination();

    // Removes every registered entry (what the watcher does on a signal).
    static void RemoveAll();

    // Removes every entry of folder whose name begins with namePrefix, folders with their contents;
    // links are removed, not followed.
    static void RemoveMatching(const std::string& folder, const std::string& namePrefix);
};

}  // namespace crashreport
