/*
 * Asks the desktop's file manager over the session D-Bus to show the file selected. It falls back
 * to opening the file's folder when there is no bus, no FileManager1 service, or the call answers
 * with an error.
 */
#include "dialog/FileManager.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace crashreport {

void ShowInFileManager(const QString& path) {
    // Built from the absolute path because the file manager runs in another process with its own
    // working directory.
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusInterface manager(QStringLiteral("org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1"), bus);
        if (manager.isValid()) {
            const QDBusMessage reply =
                manager.call(QStringLiteral("ShowItems"), QStringList{file.toString()}, QString());
            if (reply.type() != QDBusMessage::ErrorMessage) return;
        }
    }
    // absolutePath is the folder that holds the file, not the file itself.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace crashreport
