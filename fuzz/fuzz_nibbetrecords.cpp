// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to every command-record decoder. A decoder must either fail with a
// description or give a record that encodes, decodes again and compares equal.
#include "assistant/nibbetactiondecision.h"
#include "assistant/nibbetactiondescriptor.h"
#include "assistant/nibbetassistantplan.h"
#include "assistant/nibbetassistantrequest.h"
#include "assistant/nibbetcommandenvelope.h"
#include "assistant/nibbetcommandresult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fault(const char* what, const QJsonValue& json) {
    const QByteArray text = json.isObject() ? QJsonDocument(json.toObject()).toJson()
                                            : QJsonDocument(json.toArray()).toJson();
    std::fprintf(stderr, "%s\n%s\n", what, text.constData());
    std::abort();
}

QJsonValue throughText(const QJsonObject& object) {
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact)).object();
}

template <typename T>
void roundTrip(const QJsonValue& json) {
    QString error;
    const std::optional<T> first = T::fromJson(json, &error);
    if (!first) {
        if (error.isEmpty())
            fault("decoding failed without a description", json);
        return;
    }
    const QJsonObject written = first->toJson();
    QString againError;
    const std::optional<T> again = T::fromJson(throughText(written), &againError);
    if (!again)
        fault(qPrintable(QStringLiteral("written record does not decode: ") + againError), written);
    if (!(*again == *first) || qHash(*again) != qHash(*first))
        fault("record changed in a round trip", written);
}

void values(const QJsonValue& json) {
    const std::optional<NibbetJSONValue> first = NibbetJSONValue::fromJson(json);
    if (!first)
        fault("a parsed JSON value did not read", json);
    if (NibbetJSONValue::fromJson(first->toJson()) != first)
        fault("JSON value changed in a round trip", json);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue json =
        document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    values(json);
    roundTrip<NibbetCommandEnvelope>(json);
    roundTrip<NibbetAssistantRequest>(json);
    roundTrip<NibbetAssistantPlan>(json);
    roundTrip<NibbetAssistantPlan::Step>(json);
    roundTrip<NibbetActionDecision>(json);
    roundTrip<NibbetCommandResult>(json);
    roundTrip<NibbetActionDescriptor>(json);
    return 0;
}
