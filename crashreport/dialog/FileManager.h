#pragma once

#include <QString>

namespace crashreport {

// Shows the file in the desktop's file manager with the file selected (the freedesktop
// FileManager1 interface on the session bus); without one, opens its folder.
void ShowInFileManager(const QString& path);

}  // namespace crashreport
