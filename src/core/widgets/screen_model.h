#pragma once
#include "core/services/snack_bar_messenger.h"
#include "core/utils/error_text.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

class ProviderBase;
class ServiceSet;

// What every view-model stands on: it attaches to the service set once (its engine's, when QML
// has set its properties, or at once when a C++ test hands it a set), keeps one status
// with an error text, reports to its page through one message, and runs service tasks whose
// results arrive only while it lives and only when no reset came after them.
class ScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("the base of the view-models")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QStringList runningActions READ runningActions NOTIFY runningActionsChanged)
public:
    enum class Status { Loading, Ready, Empty, Failed };
    Q_ENUM(Status)

    explicit ScreenModel(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    // The writes started through run(action, …) whose tasks have not settled yet.
    QStringList runningActions() const { return m_runningActions; }
    Q_INVOKABLE bool isRunning(const QString& action) const { return m_runningActions.contains(action); }

signals:
    void statusChanged();
    void runningActionsChanged();
    // A snack bar for the page: its text, colour and how long it stays.
    void message(const QString& text, SnackBarTone tone, int durationMs);

protected:
    // Takes the services it uses from the set; called once, with nullptr when the engine has
    // none (a page tried on its own).
    virtual void attach(const ServiceSet* services) = 0;
    // For the C++ constructors that take the set.
    void attachTo(const ServiceSet* services);

    void setStatus(Status status, const QString& errorText = {});
    // Shows a provider that is still loading or has failed as the page's status; true once it
    // holds a value for the page to show. A failure shows `failedText`, else the provider's error.
    bool showProviderState(const ProviderBase& provider, const QString& failedText = {});
    void say(const QString& text, SnackBarTone tone = SnackBarTone::standard, int durationMs = 4000);
    // Drops the results of every task run so far: what they answer no longer stands.
    void resetRuns() { ++m_generation; }

    // Runs `task`; `onDone` takes its result, `onFailed` the text of its error (by default the
    // screen fails with it). Neither runs once the model has gone or a reset came after.
    template <typename T, typename Done, typename Failed>
    void run(QCoro::Task<T> task, Done onDone, Failed onFailed);
    template <typename T, typename Done>
    void run(QCoro::Task<T> task, Done onDone)
    {
        run(std::move(task), std::move(onDone), [this](const QString& error) { setStatus(Status::Failed, error); });
    }
    // Starts the write named `action` unless one of that name still runs: `start` makes its task
    // only then, so a second press while the first is on its way books nothing. False when
    // refused. The action runs until its task settles, whether or not a reset came after.
    template <typename Start, typename Done, typename Failed>
    bool run(const QString& action, Start start, Done onDone, Failed onFailed);

private:
    template <typename T>
    struct TaskResult
    {
        std::optional<T> value;
        QString error;
    };
    struct TaskEnd
    {
        bool failed = false;
        QString error;
    };
    template <typename T>
    static QCoro::Task<TaskResult<T>> settle(QCoro::Task<T> task);
    static QCoro::Task<TaskEnd> settle(QCoro::Task<> task);
    template <typename T, typename Done, typename Failed>
    void settleInto(QCoro::Task<T> task, const QString& action, Done onDone, Failed onFailed);
    bool beginAction(const QString& action);
    void endAction(const QString& action);

    Status m_status = Status::Loading;
    QString m_errorText;
    quint64 m_generation = 0;
    bool m_attached = false;
    QStringList m_runningActions;
};

template <typename T>
QCoro::Task<ScreenModel::TaskResult<T>> ScreenModel::settle(QCoro::Task<T> task)
{
    TaskResult<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = ::errorText(std::current_exception());
    }
    co_return outcome;
}

template <typename T, typename Done, typename Failed>
void ScreenModel::run(QCoro::Task<T> task, Done onDone, Failed onFailed)
{
    settleInto(std::move(task), QString(), std::move(onDone), std::move(onFailed));
}

template <typename Start, typename Done, typename Failed>
bool ScreenModel::run(const QString& action, Start start, Done onDone, Failed onFailed)
{
    if (!beginAction(action))
        return false;
    settleInto(start(), action, std::move(onDone), std::move(onFailed));
    return true;
}

template <typename T, typename Done, typename Failed>
void ScreenModel::settleInto(QCoro::Task<T> task, const QString& action, Done onDone, Failed onFailed)
{
    const quint64 generation = m_generation;
    if constexpr (std::is_void_v<T>) {
        QCoro::connect(settle(std::move(task)), this,
                       [this, generation, action, onDone = std::move(onDone), onFailed = std::move(onFailed)](const TaskEnd& settled) {
                           endAction(action);
                           if (generation != m_generation)
                               return;
                           if (settled.failed)
                               onFailed(settled.error);
                           else
                               onDone();
                       });
    } else {
        QCoro::connect(settle(std::move(task)), this,
                       [this, generation, action, onDone = std::move(onDone), onFailed = std::move(onFailed)](TaskResult<T> outcome) {
                           endAction(action);
                           if (generation != m_generation)
                               return;
                           if (outcome.value)
                               onDone(std::move(*outcome.value));
                           else
                               onFailed(outcome.error);
                       });
    }
}
