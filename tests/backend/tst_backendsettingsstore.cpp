// SPDX-License-Identifier: MIT
// Where the backend's address, key and secret are kept: the keyring, backend.conf as the
// fallback and as older setups wrote it, and the environment over both.
#include "backend/backendsettingsholder.h"
#include "backend/backendsettingsstore.h"
#include "platform/fake/fakesecretstore.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString url = QStringLiteral("https://backend.example.org");
const QString key = QStringLiteral("the-key");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");

QVariant entry(const QString& path, const QString& name) {
    return QSettings(path, QSettings::IniFormat).value(name);
}

bool readableByTheUserAlone(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return permissions.testFlag(QFileDevice::ReadOwner) && !(permissions & others);
}

void writeOldFile(const QString& path) {
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("url"), url);
    ini.setValue(QStringLiteral("key"), key);
    ini.setValue(QStringLiteral("secret"), secret);
}

} // namespace

class TestBackendSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private Q_SLOTS:
    void init() {
        m_path = m_dir.filePath(QStringLiteral("Tamsel/backend.conf"));
        QFile::remove(m_path);
    }

    void savesSecretsInTheKeyringOnly() {
        FakeSecretStore keyring;
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        QSignalSpy changed(&holder, &BackendSettingsHolder::changed);
        const auto outcome = QCoro::waitFor(store.save(BackendSettings(url, key, secret)));
        QVERIFY(outcome.kept);
        // The run uses them at once.
        QCOMPARE(holder.settings(), BackendSettings(url, key, secret));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(keyring.secrets.value(BackendSettingsStore::keyName), key);
        QCOMPARE(keyring.secrets.value(BackendSettingsStore::secretName), secret);
        QCOMPARE(entry(m_path, QStringLiteral("url")).toString(), url);
        QVERIFY(!entry(m_path, QStringLiteral("key")).isValid());
        QVERIFY(!entry(m_path, QStringLiteral("secret")).isValid());
        QCOMPARE(store.secretsPlace(), BackendSettingsStore::SecretsPlace::keyring);

        // Read back by the next run.
        BackendSettingsHolder next;
        BackendSettingsStore again(next, keyring, {}, m_path);
        QCoro::waitFor(again.load());
        QCOMPARE(next.settings(), BackendSettings(url, key, secret));
    }

    void withoutAKeyringKeepsNothingUnlessAllowed() {
        FakeSecretStore keyring;
        keyring.available = false;
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        const auto refused = QCoro::waitFor(store.save(BackendSettings(url, key, secret)));
        QVERIFY(!refused.kept);
        QVERIFY2(refused.message.contains(QStringLiteral("No keyring")),
                 qPrintable(refused.message));
        QVERIFY(!store.keyringAvailable());
        // Used for this run all the same, and nowhere on disk.
        QCOMPARE(holder.settings(), BackendSettings(url, key, secret));
        QVERIFY(!entry(m_path, QStringLiteral("secret")).isValid());

        const auto kept = QCoro::waitFor(store.save(BackendSettings(url, key, secret), true));
        QVERIFY(kept.kept);
        QCOMPARE(store.secretsPlace(), BackendSettingsStore::SecretsPlace::file);
        QCOMPARE(entry(m_path, QStringLiteral("secret")).toString(), secret);
        QVERIFY(readableByTheUserAlone(m_path));
    }

    void oldFileIsReadAndMovedIntoTheKeyring() {
        writeOldFile(m_path);
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther | QFileDevice::ReadGroup);
        FakeSecretStore keyring;
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        QCoro::waitFor(store.load());
        QCOMPARE(holder.settings(), BackendSettings(url, key, secret));
        QCOMPARE(store.secretsPlace(), BackendSettingsStore::SecretsPlace::file);

        const auto moved = QCoro::waitFor(store.moveToKeyring());
        QVERIFY(moved.kept);
        QCOMPARE(store.secretsPlace(), BackendSettingsStore::SecretsPlace::keyring);
        QCOMPARE(keyring.secrets.value(BackendSettingsStore::secretName), secret);
        QVERIFY(!entry(m_path, QStringLiteral("key")).isValid());
        QVERIFY(!entry(m_path, QStringLiteral("secret")).isValid());
        QCOMPARE(entry(m_path, QStringLiteral("url")).toString(), url);
        QVERIFY(readableByTheUserAlone(m_path));
    }

    void environmentOverridesEachValue_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("field");
        QTest::newRow("address") << "TAMSEL_BACKEND_URL"
                                 << "url";
        QTest::newRow("key") << "TAMSEL_BACKEND_KEY"
                             << "key";
        QTest::newRow("secret") << "TAMSEL_BACKEND_SECRET"
                                << "secret";
    }
    void environmentOverridesEachValue() {
        QFETCH(QString, variable);
        QFETCH(QString, field);
        const QString fromEnvironment = QStringLiteral("https://env.example.org");
        QProcessEnvironment environment;
        environment.insert(variable, fromEnvironment);
        FakeSecretStore keyring;
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, environment, m_path);
        QCoro::waitFor(store.save(BackendSettings(url, key, secret)));
        QCOMPARE(store.fromEnvironment(), QStringList{field});
        const BackendSettings used = holder.settings();
        QCOMPARE(used.baseUrl(), field == QLatin1String("url") ? fromEnvironment : url);
        QCOMPARE(used.apiKey(), field == QLatin1String("key") ? fromEnvironment : key);
        QCOMPARE(used.sharedSecret(), field == QLatin1String("secret") ? fromEnvironment : secret);
        // What the user typed is kept; the environment's value is never written.
        QCOMPARE(store.stored(), BackendSettings(url, key, secret));
        QVERIFY(!keyring.secrets.values().contains(fromEnvironment));
        QVERIFY(entry(m_path, QStringLiteral("url")).toString() != fromEnvironment);
    }

    void clearingTheSecretsRemovesThem() {
        FakeSecretStore keyring;
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        QCoro::waitFor(store.save(BackendSettings(url, key, secret)));
        QCoro::waitFor(store.save(BackendSettings(url, QString(), QString())));
        QVERIFY(keyring.secrets.isEmpty());
        QCOMPARE(store.secretsPlace(), BackendSettingsStore::SecretsPlace::none);
        QVERIFY(!holder.settings().isUsable());
    }
};

QTEST_GUILESS_MAIN(TestBackendSettingsStore)
#include "tst_backendsettingsstore.moc"
