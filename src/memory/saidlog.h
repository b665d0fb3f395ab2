// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// The last few things Quib said in a bubble (check-ins, nudges, with their time), so a user
// who looked away can read them in the panel. Kept in memory only, for this run: nothing of it
// is written to disk or sent anywhere.
class SaidLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kept = 5;
    struct Line {
        QDateTime at;
        QString text;
        friend bool operator==(const Line&, const Line&) = default;
    };

    using QObject::QObject;

    void add(const QString& text, const QDateTime& at);
    // Newest first, at most `kept`.
    const QList<Line>& lines() const { return m_lines; }

Q_SIGNALS:
    void changed();

private:
    QList<Line> m_lines;
};
