// SPDX-License-Identifier: MIT
// Where the backend's address, key and secret are kept: the keyring, backend.conf as the
// fallback and as older setups wrote it, and the environment over both. The keyring is asked
// only when a request needs the key.
#include "backend/backendclient.h"
#include "backend/backendendpoint.h"
#include "backend/backendsettingsholder.h"
#include "backend/backendsettingsstore.h"
#include "platform/fake/fakesecretstore.h"
#include "platform/timerscheduler.h"
#include "testbackend.h"

#include <QCoro/QCoroTimer>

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

// A keyring that answers a moment later and counts how often it was made and asked.
class CountingKeyring : public FakeSecretStore {
public:
    int reads = 0;

    QCoro::Task<Read> read(QString name) override {
        ++reads;
        // What the keyring held when asked.
        const Read answer = co_await FakeSecretStore::read(name);
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return answer;
    }
};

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
        again.load();
        QCoro::waitFor(next.readPendingSecrets());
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
        store.load();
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

    void theKeyringIsAskedOnlyWhenARequestNeedsIt_data() {
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("inKeyring");
        QTest::addColumn<bool>("inEnvironment");
        QTest::addColumn<bool>("keyringMade");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no backend") << false << true << false << false << false;
        QTest::newRow("kept in the keyring") << true << true << false << true << true;
        QTest::newRow("nothing in the keyring") << true << false << false << true << false;
        QTest::newRow("both in the environment") << true << true << true << false << true;
    }
    void theKeyringIsAskedOnlyWhenARequestNeedsIt() {
        QFETCH(bool, address);
        QFETCH(bool, inKeyring);
        QFETCH(bool, inEnvironment);
        QFETCH(bool, keyringMade);
        QFETCH(bool, sent);
        TestBackend server;
        QVERIFY(server.isListening());
        if (address)
            QSettings(m_path, QSettings::IniFormat)
                .setValue(QStringLiteral("url"), server.baseUrl());
        QProcessEnvironment environment;
        if (inEnvironment) {
            environment.insert(QStringLiteral("TAMSEL_BACKEND_KEY"), key);
            environment.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"), secret);
        }
        std::unique_ptr<CountingKeyring> keyring;
        const auto makeKeyring = [&keyring]() -> SecretStore& {
            keyring = std::make_unique<CountingKeyring>();
            keyring->secrets.insert(BackendSettingsStore::keyName, key);
            keyring->secrets.insert(BackendSettingsStore::secretName, secret);
            return *keyring;
        };
        const auto emptyKeyring = [&keyring]() -> SecretStore& {
            keyring = std::make_unique<CountingKeyring>();
            return *keyring;
        };
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder,
                                   inKeyring ? BackendSettingsStore::KeyringFactory(makeKeyring)
                                             : BackendSettingsStore::KeyringFactory(emptyKeyring),
                                   environment, m_path);
        store.load();
        // Nothing is read at start; an address alone lets the features try.
        QVERIFY(!keyring);
        QCOMPARE(holder.usable(), address);

        TimerScheduler scheduler;
        BackendClient client(holder, scheduler);
        const BackendReply reply =
            QCoro::waitFor(client.send(BackendEndpoint::ritual(), QByteArrayLiteral("{}")));
        QCOMPARE(static_cast<bool>(keyring), keyringMade);
        QCOMPARE(server.requests().size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(server.requests().constFirst().header("apikey"), key.toUtf8());
        else
            QVERIFY(reply.isTransportFailure());
        QCOMPARE(holder.usable(), sent);
        QVERIFY(!holder.secretsPending());
    }

    void requestsAtOnceAskTheKeyringOnce() {
        TestBackend server;
        QVERIFY(server.isListening());
        QSettings(m_path, QSettings::IniFormat).setValue(QStringLiteral("url"), server.baseUrl());
        CountingKeyring keyring;
        keyring.secrets.insert(BackendSettingsStore::keyName, key);
        keyring.secrets.insert(BackendSettingsStore::secretName, secret);
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        store.load();
        TimerScheduler scheduler;
        BackendClient client(holder, scheduler);
        auto first = client.send(BackendEndpoint::ritual(), QByteArrayLiteral("{}"));
        auto second = client.send(BackendEndpoint::ritual(), QByteArrayLiteral("{}"));
        for (BackendReply reply : {QCoro::waitFor(first), QCoro::waitFor(second)})
            QVERIFY2(!reply.isTransportFailure(), qPrintable(reply.transportError));
        QCOMPARE(keyring.reads, 2); // the key and the secret, once
        QCOMPARE(server.requests().size(), 2);
    }

    void aSaveWhileTheKeyringIsAskedWins() {
        QSettings(m_path, QSettings::IniFormat).setValue(QStringLiteral("url"), url);
        CountingKeyring keyring;
        keyring.secrets.insert(BackendSettingsStore::keyName, QStringLiteral("old-key"));
        keyring.secrets.insert(BackendSettingsStore::secretName, QStringLiteral("old-secret"));
        BackendSettingsHolder holder;
        BackendSettingsStore store(holder, keyring, {}, m_path);
        store.load();
        auto reading = store.readSecrets();
        QVERIFY(QCoro::waitFor(store.save(BackendSettings(url, key, secret))).kept);
        QCoro::waitFor(reading);
        QCOMPARE(holder.settings(), BackendSettings(url, key, secret));
        QCOMPARE(store.stored(), BackendSettings(url, key, secret));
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
