#include "core/async/retry_pause.h"

#include <QRandomGenerator>
#include <algorithm>

std::chrono::milliseconds RetryPause::next()
{
    const qint64 span = m_span.count();
    const qint64 half = span / 2;
    m_span = std::min(m_span * 2, m_longest);
    return std::chrono::milliseconds(half + QRandomGenerator::global()->bounded(span - half + 1));
}
