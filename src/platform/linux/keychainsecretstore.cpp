// SPDX-License-Identifier: MIT
#include "platform/linux/keychainsecretstore.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Starts `job` and waits for it to finish; the job deletes itself afterwards.
template <typename Job>
QCoro::Task<> finished(Job* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

bool isUnavailable(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<SecretStore::Read> KeychainSecretStore::read(QString name) {
    const std::unique_ptr<QKeychain::ReadPasswordJob> job(
        new QKeychain::ReadPasswordJob(m_service));
    job->setKey(name);
    co_await finished(job.get());
    Read result;
    if (job->error() == QKeychain::NoError)
        result.value = job->textData();
    else
        result.unavailable = isUnavailable(job->error());
    co_return result;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::write(QString name, QString value) {
    const std::unique_ptr<QKeychain::WritePasswordJob> job(
        new QKeychain::WritePasswordJob(m_service));
    job->setKey(name);
    job->setTextData(value);
    co_await finished(job.get());
    if (job->error() == QKeychain::NoError)
        co_return std::nullopt;
    co_return job->errorString();
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::remove(QString name) {
    const std::unique_ptr<QKeychain::DeletePasswordJob> job(
        new QKeychain::DeletePasswordJob(m_service));
    job->setKey(name);
    co_await finished(job.get());
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    co_return job->errorString();
}
