#include "core/utils/identifiers.h"

#include "core/utils/secure_random.h"

QString generateSafeId(const QString& prefix, const Clock& clock)
{
    const qint64 millis = clock.now().millisecondsSinceEpoch();
    const std::uint32_t suffix = secureRandomBelow(65535);
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(millis).arg(suffix, 4, 16, QLatin1Char('0'));
}

QString SafeIdBatch::next()
{
    QString id;
    do
        id = generateSafeId(m_prefix, m_clock);
    while (m_used.contains(id));
    m_used.insert(id);
    return id;
}

qint64 generateBillNumber(const Clock& clock)
{
    const qint64 millis = clock.now().millisecondsSinceEpoch();
    const qint64 number = (millis + qint64(secureRandomBelow(1000))) % 100000;
    // A clock before the epoch would give a negative remainder.
    return number < 0 ? number + 100000 : number;
}

QString randomDocumentId()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    for (int i = 0; i < 20; ++i)
        id.append(alphabet.at(int(secureRandomBelow(std::uint32_t(alphabet.size())))));
    return id;
}
