// SPDX-License-Identifier: MIT
#include "platform/linux/shellwindowstack.h"

#include "platform/linux/shellextension.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>

#include <QCoroDBusPendingCall>

#include <chrono>

namespace {

const QString windowsMethod = QStringLiteral("Windows");
const QString listSignature = QStringLiteral("a(iiiisssub)");
// A look waits no longer than this for the shell; without an answer it does not happen.
constexpr auto answerTimeout = std::chrono::seconds(2);

} // namespace

std::unique_ptr<ShellWindowStack> ShellWindowStack::create(QDBusConnection bus) {
    const QString shell = ShellExtension::shellOwner(bus);
    if (shell.isEmpty())
        return nullptr;
    return std::make_unique<ShellWindowStack>(bus, shell);
}

ShellWindowStack::ShellWindowStack(QDBusConnection bus, const QString& shellUniqueName)
    : m_bus(bus)
    , m_shell(shellUniqueName) {}

QCoro::Task<std::optional<QList<StackedWindow>>> ShellWindowStack::windows() {
    const QDBusPendingCall asking = m_bus.asyncCall(
        QDBusMessage::createMethodCall(m_shell, ShellExtension::path, ShellExtension::interfaceName,
                                       windowsMethod),
        int(std::chrono::milliseconds(answerTimeout).count()));
    const QDBusMessage reply = co_await asking;
    co_return decode(reply, m_entries);
}

std::optional<QList<StackedWindow>> ShellWindowStack::decode(const QDBusMessage& reply,
                                                             WindowApplications& entries) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != listSignature)
        return std::nullopt;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    QList<StackedWindow> windows;
    list.beginArray();
    while (!list.atEnd()) {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        QString instance;
        QString wmClass;
        QString title;
        uint pid = 0;
        bool active = false;
        list.beginStructure();
        list >> x >> y >> width >> height >> instance >> wmClass >> title >> pid >> active;
        list.endStructure();
        // Nothing of it shows (a window being mapped), and an empty frame would read as a
        // place not known.
        if (width <= 0 || height <= 0)
            continue;
        StackedWindow window;
        window.frame = QRect(x, y, width, height);
        window.app = entries.identify(instance.isEmpty() ? wmClass : instance, wmClass);
        window.app.pid = pid;
        window.title = title;
        window.active = active;
        windows << window;
    }
    list.endArray();
    return windows;
}
