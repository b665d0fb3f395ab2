// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (startPrivateBus), ended with the object, so that
// tests never touch the desktop's bus. address() is empty when the daemon could not start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return m_address; }
    // Why the daemon did not start, when it did not.
    QString whyNot() const { return m_whyNot; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_whyNot;
};
