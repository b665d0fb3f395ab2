// SPDX-License-Identifier: MIT
#pragma once

#include "platform/screencapture.h"

#include <QObject>
#include <QVariantMap>

class QDBusMessage;

// Pictures on a Wayland desktop, where an X11 grab through XWayland would show only the
// XWayland windows: the desktop portal's Screenshot interface takes them, asking the user
// once where the desktop asks. The portal saves each picture as a file; it is read and
// deleted at once, so no screen stays on disk.
class PortalScreenCapture : public QObject, public ScreenCapture {
    Q_OBJECT

public:
    explicit PortalScreenCapture(QObject* parent = nullptr);

    // False once the portal refused, until access is asked for again.
    bool preflightAccess() override;
    // Whether a portal is on the session bus.
    bool requestAccess() override;
    QCoro::Task<bool> isScreenLocked() override;
    // The primary monitor: the portal's picture shows it, or the whole desktop.
    QList<QRect> displays() override;
    // The portal's picture of the whole desktop, `masks` (desktop pixels) painted over.
    QCoro::Task<std::optional<QByteArray>> captureJpegBase64(QRect display, QList<QRect> masks,
                                                             QSize size, double quality) override;
    // GNOME's privacy settings where GNOME's settings are installed; elsewhere nothing.
    void openScreenRecordingSettings() override;

    // The portal's picture at `file`, deleted after reading, `masks` (picture pixels) painted
    // over, fitted into `size`'s width without enlarging; blocks, call it off the GUI thread.
    static std::optional<QByteArray> takeFile(const QString& file, const QList<QRect>& masks,
                                              QSize size, double quality);

Q_SIGNALS:
    void responded(const QString& requestPath, uint response, const QVariantMap& results);

private Q_SLOTS:
    void onResponse(const QDBusMessage& message);

private:
    bool m_available = false;
    bool m_refused = false;
    quint64 m_nextToken = 1;
};
