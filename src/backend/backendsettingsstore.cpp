// SPDX-License-Identifier: MIT
#include "backend/backendsettingsstore.h"

#include "backend/backendsettingsholder.h"
#include "platform/qsettingsstore.h"
#include "platform/secretstore.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

namespace {

const QString urlEntry = QStringLiteral("url");
const QString keyEntry = QStringLiteral("key");
const QString secretEntry = QStringLiteral("secret");

const QString urlVariable = QStringLiteral("TAMSEL_BACKEND_URL");
const QString keyVariable = QStringLiteral("TAMSEL_BACKEND_KEY");
const QString secretVariable = QStringLiteral("TAMSEL_BACKEND_SECRET");

} // namespace

BackendSettingsStore::BackendSettingsStore(BackendSettingsHolder& holder, KeyringFactory keyring,
                                           QProcessEnvironment environment, QString filePath,
                                           QObject* parent)
    : QObject(parent)
    , m_holder(holder)
    , m_keyringFactory(std::move(keyring))
    , m_environment(std::move(environment))
    , m_filePath(std::move(filePath)) {}

BackendSettingsStore::BackendSettingsStore(BackendSettingsHolder& holder, SecretStore& keyring,
                                           QProcessEnvironment environment, QString filePath,
                                           QObject* parent)
    : BackendSettingsStore(
          holder, [&keyring]() -> SecretStore& { return keyring; }, std::move(environment),
          std::move(filePath), parent) {}

BackendSettingsStore::~BackendSettingsStore() = default;

QStringList BackendSettingsStore::fromEnvironment() const {
    QStringList set;
    for (const auto& [variable, name] :
         {std::pair{urlVariable, urlEntry}, std::pair{keyVariable, keyEntry},
          std::pair{secretVariable, secretEntry}})
        if (!m_environment.value(variable).trimmed().isEmpty())
            set << name;
    return set;
}

SecretStore& BackendSettingsStore::keyring() {
    if (!m_keyring)
        m_keyring = &m_keyringFactory();
    return *m_keyring;
}

void BackendSettingsStore::load() {
    const QSettingsStore file(m_filePath);
    const QString url = file.value(urlEntry).toString();
    const QString key = file.value(keyEntry).toString();
    const QString secret = file.value(secretEntry).toString();
    m_stored = BackendSettings(url, key, secret);
    setPlace(key.isEmpty() && secret.isEmpty() ? SecretsPlace::none : SecretsPlace::file);
    publish();
    // Loading the keyring's client costs the resting pet megabytes: it is asked only when a
    // request goes out, and never without an address or when the environment gives both.
    const QStringList overridden = fromEnvironment();
    const bool keyringMatters =
        !effective(m_stored).baseUrl().isEmpty() &&
        !(overridden.contains(keyEntry) && overridden.contains(secretEntry));
    if (keyringMatters)
        m_holder.setSecretsReader([this] { return readSecrets(); });
}

QCoro::Task<> BackendSettingsStore::readSecrets() {
    const QPointer<BackendSettingsStore> self(this);
    if (m_secretsRead == SecretsRead::done)
        co_return;
    if (m_secretsRead == SecretsRead::reading) {
        co_await qCoro(this, &BackendSettingsStore::secretsRead);
        co_return;
    }
    m_secretsRead = SecretsRead::reading;
    const quint64 saves = m_saves;
    const SecretStore::Read storedKey = co_await keyring().read(keyName);
    if (!self)
        co_return;
    SecretStore::Read storedSecret;
    if (!storedKey.unavailable) {
        storedSecret = co_await keyring().read(secretName);
        if (!self)
            co_return;
    }
    m_secretsRead = SecretsRead::done;
    m_holder.setSecretsReader({});
    // A save() since the read began knows better.
    if (saves == m_saves) {
        setKeyringAvailable(!storedKey.unavailable && !storedSecret.unavailable);
        // What the keyring holds wins over what the file still holds.
        if (storedKey.value || storedSecret.value) {
            m_stored = BackendSettings(m_stored.baseUrl(), storedKey.value.value_or(QString()),
                                       storedSecret.value.value_or(QString()));
            setPlace(SecretsPlace::keyring);
            publish();
            Q_EMIT storedChanged();
        }
    }
    Q_EMIT secretsRead();
}

QCoro::Task<BackendSettingsStore::Outcome> BackendSettingsStore::save(BackendSettings settings,
                                                                      bool allowFile) {
    const QPointer<BackendSettingsStore> self(this);
    ++m_saves;
    m_stored = settings;
    // What is saved is what the keyring will hold: nothing is left to read.
    m_secretsRead = SecretsRead::done;
    m_holder.setSecretsReader({});
    publish();
    Q_EMIT storedChanged();
    if (!writeFile({{urlEntry, settings.baseUrl()}}))
        co_return Outcome{false, QStringLiteral("Could not write %1.").arg(m_filePath)};

    const bool noSecrets = settings.apiKey().isEmpty() && settings.sharedSecret().isEmpty();
    std::optional<QString> failure;
    if (noSecrets) {
        failure = co_await keyring().remove(keyName);
        if (self && !failure)
            failure = co_await keyring().remove(secretName);
    } else {
        failure = co_await keyring().write(keyName, settings.apiKey());
        if (self && !failure)
            failure = co_await keyring().write(secretName, settings.sharedSecret());
    }
    if (!self)
        co_return Outcome{};
    if (!failure) {
        setKeyringAvailable(true);
        writeFile({{keyEntry, QString()}, {secretEntry, QString()}});
        setPlace(noSecrets ? SecretsPlace::none : SecretsPlace::keyring);
        co_return Outcome{true, {}};
    }
    // Nothing to keep in the file when nothing secret is left.
    if (noSecrets) {
        writeFile({{keyEntry, QString()}, {secretEntry, QString()}});
        setPlace(SecretsPlace::none);
        co_return Outcome{true, {}};
    }
    setKeyringAvailable(false);
    if (!allowFile)
        co_return Outcome{false, QStringLiteral("No keyring answered (%1), so the key and the "
                                                "secret are used now but not kept.")
                                     .arg(*failure)};
    if (!writeFile({{keyEntry, settings.apiKey()}, {secretEntry, settings.sharedSecret()}}))
        co_return Outcome{false, QStringLiteral("Could not write %1.").arg(m_filePath)};
    setPlace(SecretsPlace::file);
    co_return Outcome{true, {}};
}

QCoro::Task<BackendSettingsStore::Outcome> BackendSettingsStore::moveToKeyring() {
    if (m_place != SecretsPlace::file)
        co_return Outcome{true, {}};
    const Outcome outcome = co_await save(m_stored, false);
    co_return outcome;
}

BackendSettings BackendSettingsStore::effective(const BackendSettings& typed) const {
    const auto pick = [this](const QString& variable, const QString& value) {
        const QString fromEnvironment = m_environment.value(variable).trimmed();
        return fromEnvironment.isEmpty() ? value : fromEnvironment;
    };
    return BackendSettings(pick(urlVariable, typed.baseUrl()), pick(keyVariable, typed.apiKey()),
                           pick(secretVariable, typed.sharedSecret()));
}

void BackendSettingsStore::publish() {
    m_holder.set(effective(m_stored));
}

void BackendSettingsStore::setPlace(SecretsPlace place) {
    if (place == m_place)
        return;
    m_place = place;
    Q_EMIT secretsPlaceChanged();
}

void BackendSettingsStore::setKeyringAvailable(bool available) {
    if (available == m_keyringAvailable)
        return;
    m_keyringAvailable = available;
    Q_EMIT keyringAvailableChanged();
}

bool BackendSettingsStore::writeFile(const QList<std::pair<QString, QString>>& entries) {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QFile file(m_filePath);
    // Made private before anything secret goes in; QSettings keeps the permissions of the
    // file it replaces.
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QSettings ini(m_filePath, QSettings::IniFormat);
    for (const auto& [name, value] : entries) {
        if (value.isEmpty())
            ini.remove(name);
        else
            ini.setValue(name, value);
    }
    ini.sync();
    return ini.status() == QSettings::NoError;
}
