// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (a logout, `kill`), SIGINT (Ctrl+C) and SIGHUP (the terminal went away) into
// received() on the event loop, so the app quits the ordinary way and saves what it holds
// instead of dying mid-run. The handler only writes the signal's number to a pipe; one
// instance at a time, and the default actions are back once it is gone.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe or a handler could not be set up; the signals then act as before.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
