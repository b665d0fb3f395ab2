// SPDX-License-Identifier: MIT
#include "platform/linux/portalscreencapture.h"

#include "platform/jpegframe.h"
#include "platform/linux/screensaverstate.h"
#include "platform/trace.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <memory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
constexpr auto answerTimeout = std::chrono::seconds(30);

// Where the portal answers a request made with `token`.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QSize fitted(QSize image, QSize size) {
    if (image.width() <= size.width())
        return image;
    return image.scaled(size.width(), image.height(), Qt::KeepAspectRatio);
}

} // namespace

PortalScreenCapture::PortalScreenCapture(QObject* parent)
    : QObject(parent) {
    requestAccess();
}

bool PortalScreenCapture::preflightAccess() {
    return m_available && !m_refused;
}

bool PortalScreenCapture::requestAccess() {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    m_available = bus && (bus->isServiceRegistered(portalService).value() ||
                          bus->activatableServiceNames().value().contains(portalService));
    m_refused = false;
    if (!m_available)
        TAMSEL_TRACE() << "ScreenCapture.portal = none: this Wayland desktop offers no "
                          "screenshot portal, so Remember my day stays off";
    return m_available;
}

QCoro::Task<bool> PortalScreenCapture::isScreenLocked() {
    co_return co_await ScreenSaverState::active();
}

QList<QRect> PortalScreenCapture::displays() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const qreal ratio = screen->devicePixelRatio();
    return {QRect(screen->geometry().topLeft() * ratio, screen->geometry().size() * ratio)};
}

void PortalScreenCapture::onResponse(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    Q_EMIT responded(message.path(), arguments.at(0).toUInt(),
                     qdbus_cast<QVariantMap>(arguments.at(1)));
}

QCoro::Task<std::optional<QByteArray>>
PortalScreenCapture::captureJpegBase64(QRect, QList<QRect> masks, QSize size, double quality) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!preflightAccess() || !bus.isConnected())
        co_return std::nullopt;
    const QString token = QStringLiteral("tamsel%1").arg(m_nextToken++);
    const QString expected = requestPath(bus, token);
    // Listen before asking: the answer may come before the call returns.
    bus.connect(portalService, expected, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    QPointer<PortalScreenCapture> self(this);
    // Only answers on `expected` reach the slot.
    auto waitResponse = qCoro(this, &PortalScreenCapture::responded, answerTimeout);
    bus.asyncCall(call);
    const auto answer = co_await waitResponse;
    std::optional<QString> file;
    if (self && answer) {
        const auto& [path, response, results] = *answer;
        if (response != 0)
            m_refused = true; // cancelled or refused: asked again when switched on again
        else if (path == expected)
            file = QUrl(results.value(QStringLiteral("uri")).toString()).toLocalFile();
    }
    if (self)
        bus.disconnect(portalService, expected, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    if (!file || file->isEmpty())
        co_return std::nullopt;
    // The portal's picture starts at the desktop's top-left corner.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint origin =
        primary ? primary->virtualGeometry().topLeft() * primary->devicePixelRatio() : QPoint();
    for (QRect& m : masks)
        m.translate(-origin);
    co_return co_await QtConcurrent::run(&PortalScreenCapture::takeFile, *file, masks, size,
                                         quality);
}

std::optional<QByteArray> PortalScreenCapture::takeFile(const QString& file,
                                                        const QList<QRect>& masks, QSize size,
                                                        double quality) {
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    QFile picture(file);
    const QByteArray bytes = picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
    picture.close();
    picture.remove();
    QImage frame = QImage::fromData(bytes);
    if (frame.isNull())
        return std::nullopt;
    JpegFrame::mask(frame, masks);
    return JpegFrame::base64(frame, fitted(frame.size(), size), quality);
}

void PortalScreenCapture::openScreenRecordingSettings() {
    const QString settings = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!settings.isEmpty())
        QProcess::startDetached(settings, {QStringLiteral("privacy")});
}
