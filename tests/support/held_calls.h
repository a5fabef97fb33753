#pragma once
#include "core/async/completion.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The calls a test double keeps from their answer on purpose: slow ones until their time has
// passed on the clock, silent ones for ever. A coroutine left waiting on one when the test is
// over is never freed, nor what its frame holds (often the engine that holds the coroutine
// back), so the test ends them before its scope ends: end() lets a slow call go on as if its
// time had come and fails a silent one with the double's error (a lost connection, say); a call
// held after that goes at once. Copies hold the same calls.
class HeldCalls
{
public:
    // `silenceEnded` is what a silent call fails with when the calls are ended; without it a
    // std::runtime_error saying it was left unanswered.
    explicit HeldCalls(std::function<std::exception_ptr()> silenceEnded = {});

    QCoro::Task<> slow(Clock& clock, std::chrono::milliseconds wait) const;
    // A silent call's answer, which the double may still settle itself (when it is cancelled).
    Completion silent() const;

    void end();

    // Ends the calls when it goes, and runs what their callers queued: declared after what the
    // callers use, so they end while it is all still there.
    class Ending;

private:
    struct Call
    {
        Completion answer;
        bool slow = false;
    };
    struct State
    {
        std::function<std::exception_ptr()> silenceEnded;
        bool ended = false;
        std::vector<Call> calls;

        Completion add(bool slow);
    };

    static QCoro::Task<> waitSlow(std::shared_ptr<State> state, Clock& clock, std::chrono::milliseconds wait);

    std::shared_ptr<State> m_state;
};

class HeldCalls::Ending
{
public:
    explicit Ending(const HeldCalls& calls) : m_calls(calls) {}
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;
    ~Ending();

private:
    HeldCalls m_calls;
};
