// SPDX-License-Identifier: MIT
#pragma once

#include "backend/backendsettings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <functional>

class BackendSettingsHolder;
class SecretStore;

// Where the backend settings are kept, and their one writer. The address lives in
// backend.conf in the config folder; the key and the secret in the desktop's keyring, or,
// where no keyring answers and the user agreed, in backend.conf made readable by the user
// alone (the file older setups wrote by hand, still read). TAMSEL_BACKEND_URL, _KEY and
// _SECRET override each value for the run, for scripts, and are never written anywhere.
// Every change goes to the run's holder at once.
class BackendSettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(SecretsPlace secretsPlace READ secretsPlace NOTIFY secretsPlaceChanged)
    Q_PROPERTY(bool keyringAvailable READ keyringAvailable NOTIFY keyringAvailableChanged)

public:
    enum class SecretsPlace { none, keyring, file };
    Q_ENUM(SecretsPlace)

    struct Outcome {
        bool kept = false;
        QString message; // for the window; empty when there is nothing to say
    };

    static inline const QString keyName = QStringLiteral("backend-key");
    static inline const QString secretName = QStringLiteral("backend-secret");

    // Makes the keyring's client when it is first asked something.
    using KeyringFactory = std::function<SecretStore&()>;

    BackendSettingsStore(BackendSettingsHolder& holder, KeyringFactory keyring,
                         QProcessEnvironment environment,
                         QString filePath = BackendSettings::defaultFile(),
                         QObject* parent = nullptr);
    BackendSettingsStore(BackendSettingsHolder& holder, SecretStore& keyring,
                         QProcessEnvironment environment,
                         QString filePath = BackendSettings::defaultFile(),
                         QObject* parent = nullptr);
    ~BackendSettingsStore() override;

    // Reads the file and gives the run what it holds. The keyring is not asked yet: with an
    // address to send to, the key and the secret are pending until the first request (or
    // readSecrets()) needs them; with none, it is never asked.
    void load();
    // Reads the key and the secret from the keyring, once (every later call answers when that
    // read is over), and gives the run what it found.
    QCoro::Task<> readSecrets();
    // Keeps `settings` and gives them to the run. The key and the secret go to the keyring;
    // where none answers, to the file only when `allowFile`.
    QCoro::Task<Outcome> save(BackendSettings settings, bool allowFile = false);
    // Moves a key and a secret kept in the file into the keyring.
    QCoro::Task<Outcome> moveToKeyring();

    // As the user keeps them, before the environment's values.
    BackendSettings stored() const { return m_stored; }
    // `typed` with the environment's values in place of those it sets: what the run uses.
    BackendSettings effective(const BackendSettings& typed) const;
    // Which of "url", "key" and "secret" the environment sets.
    QStringList fromEnvironment() const;
    SecretsPlace secretsPlace() const { return m_place; }
    // True until the keyring failed to answer.
    bool keyringAvailable() const { return m_keyringAvailable; }
    QString filePath() const { return m_filePath; }

Q_SIGNALS:
    void secretsPlaceChanged();
    void keyringAvailableChanged();
    void storedChanged();
    // The keyring's answer to readSecrets() arrived (or was dropped for a newer save()).
    void secretsRead();

private:
    SecretStore& keyring();
    void publish();
    void setPlace(SecretsPlace place);
    void setKeyringAvailable(bool available);
    // Writes the given entries of backend.conf (an empty value removes the entry), keeping
    // the file readable by the user alone.
    bool writeFile(const QList<std::pair<QString, QString>>& entries);

    BackendSettingsHolder& m_holder;
    KeyringFactory m_keyringFactory;
    SecretStore* m_keyring = nullptr;
    QProcessEnvironment m_environment;
    QString m_filePath;
    BackendSettings m_stored;
    SecretsPlace m_place = SecretsPlace::none;
    bool m_keyringAvailable = true;
    enum class SecretsRead { no, reading, done };
    SecretsRead m_secretsRead = SecretsRead::no;
    // Counts save()s, so that a keyring read that a save overtook is dropped.
    quint64 m_saves = 0;
};
