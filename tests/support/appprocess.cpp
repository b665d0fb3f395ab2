// SPDX-License-Identifier: MIT
#include "appprocess.h"

#include <QDeadlineTimer>
#include <QTest>

#include <cstdio>

AppProcess::AppProcess(QProcessEnvironment env)
    : m_env(std::move(env)) {
    m_env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tamsel.trace=true"));
    m_env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
    m_env.remove(QStringLiteral("QT_QPA_PLATFORM"));
}

AppProcess::~AppProcess() {
    // A failed test shows what the app said, and whether it was still running: a silent app
    // that hung at start looks nothing like one that ended.
    if (QTest::currentTestFailed()) {
        readLines();
        const QString state = m_process.state() == QProcess::NotRunning
                                  ? QStringLiteral("ended with %1").arg(m_process.exitCode())
                                  : QStringLiteral("still running");
        std::fprintf(stderr, "tamsel (%s) said %lld lines%s\n", qPrintable(state),
                     static_cast<long long>(m_lines.size()), m_lines.isEmpty() ? "" : ":");
        for (const QString& line :
             std::as_const(m_lines).last(std::min<qsizetype>(m_lines.size(), 80)))
            std::fprintf(stderr, "  %s\n", qPrintable(line));
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString AppProcess::binary() {
    return QStringLiteral(TAMSEL_BINARY);
}

void AppProcess::start(const QStringList& args) {
    m_process.setProcessEnvironment(m_env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(binary(), args);
    m_process.waitForStarted(5000);
}

void AppProcess::readLines() {
    m_partial += m_process.readAllStandardError();
    qsizetype nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

QRegularExpressionMatch AppProcess::waitForLine(const QRegularExpression& pattern, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readLines();
        for (; m_scanned < m_lines.size(); ++m_scanned) {
            auto match = pattern.match(m_lines.at(m_scanned));
            if (match.hasMatch()) {
                ++m_scanned;
                return match;
            }
        }
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(
            static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
    }
}

bool AppProcess::waitForExit(int timeoutMs) {
    // waitForFinished answers false for a process that has already ended.
    const bool done =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    readLines();
    return done;
}

QString runTool(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString waitForWindow(const QString& title, int timeoutMs) {
    QString id;
    const bool found = QTest::qWaitFor(
        [&] {
            id = runTool(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), title})
                     .section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        },
        timeoutMs);
    return found ? id : QString();
}

QString petWindowId() {
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quib$")})
        .section(QLatin1Char('\n'), 0, 0);
}

QString petWindowStates() {
    const QString id = petWindowId();
    if (id.isEmpty())
        return {};
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
}

std::optional<QPoint> petWindowPosition() {
    const QString id = petWindowId();
    if (id.isEmpty())
        return std::nullopt;
    const QString info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto x =
        QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y =
        QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

std::unique_ptr<AppProcess> startPetCopy(QProcessEnvironment env) {
    env.insert(QStringLiteral("QUIB_INSTANCE"), QString());
    auto app = std::make_unique<AppProcess>(env);
    app->start();
    if (!app->waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$"))).hasMatch())
        return nullptr;
    return app;
}
