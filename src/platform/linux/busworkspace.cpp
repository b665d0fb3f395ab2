// SPDX-License-Identifier: MIT
#include "platform/linux/busworkspace.h"

#include "platform/linux/shellextension.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>

#include <QCoroDBusPendingCall>

namespace {

const QString focusedWindow = QStringLiteral("FocusedWindow");

} // namespace

using ShellExtension::ownerOf;

std::unique_ptr<BusWorkspace> BusWorkspace::fromKWin(QDBusConnection bus) {
    const QString kwin = ownerOf(bus, QString::fromLatin1(KWinScript::service));
    if (kwin.isEmpty())
        return nullptr;
    auto workspace = std::make_unique<BusWorkspace>(bus, kwin);
    workspace->m_script = std::make_unique<KWinScript>(bus);
    return workspace;
}

std::unique_ptr<BusWorkspace> BusWorkspace::fromShellExtension(QDBusConnection bus) {
    const QString shell = ShellExtension::shellOwner(bus);
    if (shell.isEmpty())
        return nullptr;
    auto workspace = std::make_unique<BusWorkspace>(bus, shell);
    bus.connect(shell, ShellExtension::path, ShellExtension::interfaceName,
                QStringLiteral("FocusChanged"), workspace.get(),
                SLOT(Activated(QString, QString, QString)));
    workspace->askShellExtension();
    return workspace;
}

BusWorkspace::BusWorkspace(QDBusConnection bus, const QString& senderUniqueName)
    : m_bus(bus)
    , m_sender(senderUniqueName) {
    m_bus.registerObject(QString::fromLatin1(path), this, QDBusConnection::ExportScriptableSlots);
}

BusWorkspace::~BusWorkspace() {
    m_bus.unregisterObject(QString::fromLatin1(path));
}

std::optional<RunningApplication> BusWorkspace::activeApplication() {
    if (m_instance.isEmpty() && m_wmClass.isEmpty())
        return std::nullopt;
    return m_entries.identify(m_instance.isEmpty() ? m_wmClass : m_instance, m_wmClass);
}

std::optional<FrontWindow> BusWorkspace::frontWindow() {
    const auto app = activeApplication();
    if (!app)
        return std::nullopt;
    return FrontWindow{app->appId.value_or(QString()), m_title, 0};
}

QCoro::Task<> BusWorkspace::askShellExtension() {
    QPointer<BusWorkspace> self(this);
    const QDBusPendingCall asking = m_bus.asyncCall(QDBusMessage::createMethodCall(
        m_sender, ShellExtension::path, ShellExtension::interfaceName, focusedWindow));
    const QDBusMessage reply = co_await asking;
    const QVariantList values = reply.arguments();
    if (self && reply.type() == QDBusMessage::ReplyMessage && values.size() == 3)
        Activated(values.at(0).toString(), values.at(1).toString(), values.at(2).toString());
}

void BusWorkspace::Activated(const QString& instance, const QString& wmClass,
                             const QString& title) {
    if (calledFromDBus() && message().service() != m_sender)
        return;
    m_instance = instance;
    m_wmClass = wmClass;
    m_title = title;
    const auto app = activeApplication();
    if (app == m_announced)
        return;
    m_announced = app;
    if (app)
        Q_EMIT activeApplicationChanged(*app);
}
