// SPDX-License-Identifier: MIT
#include "backend/connectionprobe.h"

#include "backend/backendclient.h"
#include "backend/backendendpoint.h"
#include "backend/backendsettingsholder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString hostOf(const BackendSettings& settings) {
    const QUrl url(settings.baseUrl());
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

} // namespace

QCoro::Task<ConnectionProbe::Result> ConnectionProbe::run(BackendSettings settings,
                                                          Scheduler& scheduler) {
    const QString problem = settings.problem();
    if (!problem.isEmpty()) {
        const QUrl url(settings.baseUrl(), QUrl::StrictMode);
        const bool insecure =
            !settings.baseUrl().isEmpty() && url.isValid() &&
            url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
            !BackendSettings::urlProblem(url).isEmpty();
        const Outcome outcome = insecure ? Outcome::insecureAddress : Outcome::incomplete;
        co_return Result{outcome, describe(outcome, settings, problem)};
    }
    // A client of its own, so the test never touches the run's settings.
    BackendSettingsHolder holder(settings);
    BackendClient client(holder, scheduler);
    BackendEndpoint endpoint = BackendEndpoint::ritual();
    endpoint.timeout = timeoutSeconds;
    endpoint.exchangeTimeout = timeoutSeconds;
    const BackendReply reply = co_await client.send(endpoint, QByteArrayLiteral("{}"));
    Outcome outcome;
    if (reply.isTransportFailure())
        outcome = reply.timedOut ? Outcome::timedOut : Outcome::unreachable;
    else
        outcome = classify(reply.status, reply.body);
    co_return Result{outcome, describe(outcome, settings, reply.transportError)};
}

ConnectionProbe::Outcome ConnectionProbe::classify(int status, const QByteArray& body) {
    if (status == 401 || status == 403)
        return Outcome::wrongCredentials;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return Outcome::notTamsel;
    const QJsonObject object = document.object();
    // A Tamsel backend refuses the empty check-in with its error form, or (a backend that
    // asks nothing of the body) answers with a message.
    if (status == 400 && object.value(QStringLiteral("error")).isString())
        return Outcome::connected;
    if (status == 200 && object.value(QStringLiteral("message")).isString())
        return Outcome::connected;
    return Outcome::notTamsel;
}

QString ConnectionProbe::describe(Outcome outcome, const BackendSettings& settings,
                                  const QString& detail) {
    switch (outcome) {
    case Outcome::connected:
        return QStringLiteral("Connected to %1: the backend accepted the key and the secret.")
            .arg(hostOf(settings));
    case Outcome::wrongCredentials:
        return QStringLiteral("%1 answered, but refused the key or the secret. Check both.")
            .arg(hostOf(settings));
    case Outcome::insecureAddress:
        return QStringLiteral("Not sent: the address must start with https:// (plain http only "
                              "to this computer), so the key and the secret are never sent "
                              "in the clear.");
    case Outcome::incomplete:
        return detail;
    case Outcome::unreachable:
        return QStringLiteral("Could not reach %1. Is the backend running, and is the address "
                              "right?")
            .arg(hostOf(settings));
    case Outcome::timedOut:
        return QStringLiteral("%1 did not answer within %2 seconds.")
            .arg(hostOf(settings))
            .arg(timeoutSeconds);
    case Outcome::notTamsel:
        return QStringLiteral("Something answers at %1, but it is not a Tamsel backend. Check "
                              "the address.")
            .arg(hostOf(settings));
    }
    return detail;
}
