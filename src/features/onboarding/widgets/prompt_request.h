#pragma once
#include "core/async/completion.h"

#include <QCoreApplication>
#include <QCoroTask>

// One opening of a prompt dialog that a check waits for: it ends when the dialog closes, or
// when the dialog's model goes, so no check waits for a screen that has gone.
class PromptRequest
{
public:
    // The waiting check goes on from the event loop, once the model has fully gone.
    ~PromptRequest()
    {
        if (auto* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [closed = m_closed]() mutable { closed.finish(); },
                                      Qt::QueuedConnection);
    }

    bool isOpen() const { return m_open; }
    // Ends the opening before it, then opens.
    QCoro::Task<> openAndWait()
    {
        m_closed.finish();
        m_closed = Completion();
        m_open = true;
        return m_closed.wait();
    }
    void close()
    {
        m_open = false;
        m_closed.finish();
    }

private:
    Completion m_closed;
    bool m_open = false;
};
