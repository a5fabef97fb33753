#include "core/widgets/screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_base.h"

ScreenModel::ScreenModel(QObject* parent) : QObject(parent) {}

void ScreenModel::componentComplete()
{
    attachTo(ServiceSet::of(this));
}

void ScreenModel::attachTo(const ServiceSet* services)
{
    if (m_attached)
        return;
    m_attached = true;
    attach(services);
}

void ScreenModel::setStatus(Status status, const QString& errorText)
{
    const QString text = status == Status::Failed ? errorText : QString();
    if (m_status == status && m_errorText == text)
        return;
    m_status = status;
    m_errorText = text;
    emit statusChanged();
}

bool ScreenModel::showProviderState(const ProviderBase& provider, const QString& failedText)
{
    if (provider.hasError()) {
        setStatus(Status::Failed, failedText.isEmpty() ? provider.errorText() : failedText);
        return false;
    }
    if (!provider.hasValue()) {
        setStatus(Status::Loading);
        return false;
    }
    return true;
}

bool ScreenModel::beginAction(const QString& action)
{
    if (m_runningActions.contains(action))
        return false;
    m_runningActions.append(action);
    emit runningActionsChanged();
    return true;
}

void ScreenModel::endAction(const QString& action)
{
    if (action.isEmpty() || !m_runningActions.removeOne(action))
        return;
    emit runningActionsChanged();
}

void ScreenModel::say(const QString& text, SnackBarTone tone, int durationMs)
{
    emit message(text, tone, durationMs);
}

QCoro::Task<ScreenModel::TaskEnd> ScreenModel::settle(QCoro::Task<> task)
{
    TaskEnd settled;
    try {
        co_await std::move(task);
    } catch (...) {
        settled.failed = true;
        settled.error = ::errorText(std::current_exception());
    }
    co_return settled;
}
