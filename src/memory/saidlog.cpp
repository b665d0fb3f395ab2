// SPDX-License-Identifier: MIT
#include "memory/saidlog.h"

void SaidLog::add(const QString& text, const QDateTime& at) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    m_lines.prepend(Line{at, trimmed});
    while (m_lines.size() > kept)
        m_lines.removeLast();
    Q_EMIT changed();
}
