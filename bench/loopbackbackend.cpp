// SPDX-License-Identifier: MIT
#include "loopbackbackend.h"

LoopbackBackend::LoopbackBackend() {
    m_process.start(QStringLiteral("python3"), {QStringLiteral(TAMSEL_LOOPBACK_SCRIPT)});
    if (!m_process.waitForReadyRead(10000))
        return;
    m_port = static_cast<quint16>(m_process.readLine().trimmed().toUInt());
    m_settings.set(
        BackendSettings(QStringLiteral("http://127.0.0.1:%1").arg(m_port),
                        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYmVuY2gifQ.YmVuY2g"),
                        QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef")));
}

LoopbackBackend::~LoopbackBackend() {
    m_process.kill();
    m_process.waitForFinished(2000);
}
