// SPDX-License-Identifier: MIT
#include "privatebus.h"

#include "testsupport.h"

PrivateBus::PrivateBus() {
    startPrivateBus(m_daemon, &m_address, &m_whyNot);
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
    m_daemon.waitForFinished(3000);
}
