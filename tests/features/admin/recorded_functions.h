#pragma once
#include "core/services/cloud_function_helper.h"

#include <QCoroSignal>
#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <optional>

// The cloud functions as a test answers them: every call is kept, answered with `reply` or
// refused with `refusal`, and held back while `hold` is set until release().
struct RecordedFunctions
{
    struct Sent
    {
        QString name;
        QVariantMap data;
    };

    QList<Sent> sent;
    QVariantMap reply;
    std::optional<FirebaseFunctionsException> refusal;
    bool hold = false;
    QTimer gate;

    CloudFunctionHelper::Transport transport()
    {
        return [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            sent.append({name, data});
            if (hold)
                co_await qCoro(&gate, &QTimer::timeout);
            if (refusal)
                throw *refusal;
            co_return QVariantMap(reply);
        };
    }

    void release()
    {
        hold = false;
        gate.setSingleShot(true);
        gate.start(0);
    }

    qsizetype count(const QString& name) const
    {
        return std::count_if(sent.begin(), sent.end(), [&](const Sent& call) { return call.name == name; });
    }
};
