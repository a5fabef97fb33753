#include "core/utils/clock.h"

#include <chrono>

namespace {
class SystemClock final : public Clock
{
public:
    Timestamp now() const override
    {
        using namespace std::chrono;
        return Timestamp::fromMicroseconds(
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    }
};
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
