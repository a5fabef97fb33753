#pragma once
#include "core/async/completion.h"
#include "core/services/cloud_function_helper.h"

#include <QList>
#include <QVariantMap>
#include <optional>
#include <utility>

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
    Completion gate;

    CloudFunctionHelper::Transport transport()
    {
        return [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            sent.append({name, data});
            if (hold) {
                const Completion released = gate;
                co_await released.wait();
            }
            if (refusal)
                throw *refusal;
            co_return QVariantMap(reply);
        };
    }

    void release()
    {
        hold = false;
        // The held calls go on here; the calls held after this wait for the next release.
        std::exchange(gate, Completion()).finish();
    }

    qsizetype count(const QString& name) const
    {
        return std::count_if(sent.begin(), sent.end(), [&](const Sent& call) { return call.name == name; });
    }
};
