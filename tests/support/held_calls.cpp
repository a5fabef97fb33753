#include "support/held_calls.h"

#include <QCoreApplication>
#include <stdexcept>

HeldCalls::HeldCalls(std::function<std::exception_ptr()> silenceEnded)
    : m_state(std::make_shared<State>(State{std::move(silenceEnded)}))
{
    if (!m_state->silenceEnded)
        m_state->silenceEnded = [] { return std::make_exception_ptr(std::runtime_error("The call was left unanswered.")); };
}

Completion HeldCalls::State::add(bool slow)
{
    std::erase_if(calls, [](const Call& call) { return call.answer.isDone(); });
    calls.push_back({Completion(), slow});
    return calls.back().answer;
}

QCoro::Task<> HeldCalls::slow(Clock& clock, std::chrono::milliseconds wait) const
{
    return waitSlow(m_state, clock, wait);
}

QCoro::Task<> HeldCalls::waitSlow(std::shared_ptr<State> state, Clock& clock, std::chrono::milliseconds wait)
{
    if (state->ended)
        co_return;
    Completion answer = state->add(true);
    const std::unique_ptr<ClockAlarm> due = clock.callAfter(wait, [answer]() mutable { answer.finish(); });
    co_await answer.wait();
}

Completion HeldCalls::silent() const
{
    if (!m_state->ended)
        return m_state->add(false);
    Completion ended;
    ended.fail(m_state->silenceEnded());
    return ended;
}

void HeldCalls::end()
{
    m_state->ended = true;
    // An answer resumes its caller at once, which may hold another call: that one goes at once.
    const std::vector<Call> calls = std::exchange(m_state->calls, {});
    for (const Call& call : calls) {
        Completion answer = call.answer;
        if (call.slow)
            answer.finish();
        else
            answer.fail(m_state->silenceEnded());
    }
}

HeldCalls::Ending::~Ending()
{
    m_calls.end();
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
}
