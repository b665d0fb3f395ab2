// SPDX-License-Identifier: MIT
#include "backend/backendsettingsholder.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.aG9sZGVyLWtleQ");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
} // namespace

class TestBackendSettingsHolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithWhatItIsGiven() {
        QVERIFY(!BackendSettingsHolder().settings().isUsable());
        const BackendSettingsHolder holder(BackendSettings("https://fn.example.co/", key, secret));
        QCOMPARE(holder.settings().baseUrl(), QStringLiteral("https://fn.example.co"));
        QCOMPARE(holder.settings().apiKey(), key);
        QCOMPARE(holder.settings().sharedSecret(), secret);
    }

    // Each value counts; giving the same ones again is no change.
    void changedOnlyWhenAValueChanges() {
        BackendSettingsHolder holder(BackendSettings("https://fn.example.co", key, secret));
        QSignalSpy changed(&holder, &BackendSettingsHolder::changed);
        holder.set(BackendSettings("https://fn.example.co/", key, secret));
        QCOMPARE(changed.size(), 0);
        holder.set(BackendSettings("https://other.example.co", key, secret));
        QCOMPARE(changed.size(), 1);
        holder.set(BackendSettings("https://other.example.co", key + "x", secret));
        QCOMPARE(changed.size(), 2);
        holder.set(BackendSettings("https://other.example.co", key + "x", secret + "x"));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(holder.settings().sharedSecret(), secret + "x");
        holder.set(BackendSettings());
        QCOMPARE(changed.size(), 4);
        QVERIFY(!holder.settings().isUsable());
    }
};

QTEST_GUILESS_MAIN(TestBackendSettingsHolder)
#include "tst_backendsettingsholder.moc"
