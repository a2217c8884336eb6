#pragma once

// What the report dialog does when the user acts, without any widget: the dialog only reads its
// controls and calls these, so the behaviour is tested without a display.

#include <functional>
#include <string>

#include "report/ReportState.h"

namespace crashreport {

class ReportController {
public:
    struct Actions {
        std::function<void(ReportState&)> pack;                // writes the archive, sets zipPath
        std::function<void(const ReportState&)> send;          // uploads zipPath; silent
        std::function<void(const std::string&)> removeFile;    // deletes the sent archive
        std::function<void(const std::string&)> showInFolder;  // the dump in the file manager
    };

    ReportController(ReportState& state, Actions actions);

    // OK: with sending ticked the archive is packed, sent and deleted, in that order; when
    // packing wrote no archive (zipPath stays empty), nothing is sent.
    void Ok(bool sendTicked);
    // The restart box changed; its last state decides the restart.
    void RestartToggled(bool ticked);
    // A double click on the dump's item; nothing happens without a selected item.
    void ItemActivated(bool itemSelected);

    bool Accepted() const { return accepted_; }
    const ReportState& State() const { return state_; }

    // The actions of the real program: archive in programFolder (else the user's cache folder),
    // the configured cloud drive, the desktop's file manager.
    static Actions ProgramActions(const std::string& programFolder,
                                  std::function<void(const std::string&)> showInFolder);

private:
    ReportState& state_;
    Actions actions_;
    bool accepted_ = false;
};

}  // namespace crashreport
