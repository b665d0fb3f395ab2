// SPDX-License-Identifier: MIT
#include "platform/linux/kwinwindowstack.h"

#include "platform/linux/kwinscript.h"
#include "platform/linux/shellextension.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

std::unique_ptr<KWinWindowStack> KWinWindowStack::create(QDBusConnection bus) {
    const QString kwin = ShellExtension::ownerOf(bus, QString::fromLatin1(KWinScript::service));
    if (kwin.isEmpty())
        return nullptr;
    return std::make_unique<KWinWindowStack>(bus, kwin);
}

KWinWindowStack::KWinWindowStack(QDBusConnection bus, const QString& senderUniqueName)
    : m_bus(bus)
    , m_sender(senderUniqueName) {
    m_bus.registerObject(QString::fromLatin1(path), this, QDBusConnection::ExportScriptableSlots);
}

KWinWindowStack::~KWinWindowStack() {
    m_bus.unregisterObject(QString::fromLatin1(path));
}

QCoro::Task<std::optional<QList<StackedWindow>>> KWinWindowStack::windows() {
    // A copy: QCoro's task moves from whatever it is given to return, a member too.
    std::optional<QList<StackedWindow>> windows = m_windows;
    co_return windows;
}

void KWinWindowStack::Windows(const QString& json) {
    if (calledFromDBus() && message().service() != m_sender)
        return;
    // A list that does not read leaves none: an old one could place a window wrongly.
    m_windows = decode(json.toUtf8(), m_entries);
}

std::optional<QList<StackedWindow>> KWinWindowStack::decode(const QByteArray& json,
                                                            WindowApplications& entries) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QList<StackedWindow> windows;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        const QJsonValue x = o.value(QStringLiteral("x"));
        const QJsonValue y = o.value(QStringLiteral("y"));
        const QJsonValue width = o.value(QStringLiteral("width"));
        const QJsonValue height = o.value(QStringLiteral("height"));
        if (!x.isDouble() || !y.isDouble() || !width.isDouble() || !height.isDouble())
            return std::nullopt;
        // KWin places windows at fractions of a pixel; the frame covers every pixel touched.
        const int left = int(std::floor(x.toDouble()));
        const int top = int(std::floor(y.toDouble()));
        const int right = int(std::ceil(x.toDouble() + width.toDouble()));
        const int bottom = int(std::ceil(y.toDouble() + height.toDouble()));
        // Nothing of it shows, and an empty frame would read as a place not known.
        if (right <= left || bottom <= top)
            continue;
        const QString instance = o.value(QStringLiteral("instance")).toString();
        const QString wmClass = o.value(QStringLiteral("wmClass")).toString();
        StackedWindow window;
        window.frame = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        window.app = entries.identify(instance.isEmpty() ? wmClass : instance, wmClass);
        window.app.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
        window.title = o.value(QStringLiteral("title")).toString();
        window.active = o.value(QStringLiteral("active")).toBool();
        windows << window;
    }
    return windows;
}
