#include "core/async/stream.h"

#include <QMetaObject>

void StreamStateBase::pause()
{
    if (paused || cancelled || finished)
        return;
    paused = true;
    if (onPause)
        onPause();
}

void StreamStateBase::resume()
{
    if (!paused || cancelled)
        return;
    paused = false;
    if (onResume)
        onResume();
    scheduleDrain();
}

void StreamStateBase::cancel()
{
    if (cancelled || finished)
        return;
    cancelled = true;
    dropBuffered();
    if (onCancel)
        onCancel();
}

void StreamStateBase::scheduleDrain()
{
    if (m_drainPosted)
        return;
    m_drainPosted = true;
    std::weak_ptr<StreamStateBase> weak = weak_from_this();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [weak] {
        if (auto state = weak.lock()) {
            state->m_drainPosted = false;
            state->drain();
        }
    }, Qt::QueuedConnection);
}

StreamSubscription& StreamSubscription::operator=(StreamSubscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void StreamSubscription::cancel()
{
    if (m_state)
        m_state->cancel();
}

void StreamSubscription::pause()
{
    if (m_state)
        m_state->pause();
}

void StreamSubscription::resume()
{
    if (m_state)
        m_state->resume();
}
