/*
 * Turns a pairing code into text and back. text encodes the fingerprint prefix five bits to a
 * character and groups it in fours; parse undoes this, checks length, port and address, and yields
 * nothing on a mismatch. names matches a full digest against the stored prefix.
 */
#include "core/config/pairing_code.h"

#include <QHostAddress>
#include <QUrl>
#include <string>

namespace {

// No 0/O or 1/I: the code is read off one screen and typed on another.
constexpr char pairingAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// Bits enter at the low end and leave from the top in fives; those shifted out of the 32 are
// already used. One byte 0xFF gives 31, "Z", and its last three bits, padded with two zeros, give
// 28, "W".
QString pairingBase32(const QByteArray& bytes)
{
    QString text;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            text.append(QLatin1Char(pairingAlphabet[(buffer >> (bits - 5)) & 31]));
            bits -= 5;
        }
    }
    if (bits > 0)
        text.append(QLatin1Char(pairingAlphabet[(buffer << (5 - bits)) & 31]));
    return text;
}

std::optional<QByteArray> pairingBytes(const QString& text)
{
    QByteArray bytes;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        // The length 32 keeps out the array's closing NUL, which characters outside Latin-1 would
        // otherwise match, as toLatin1 turns them into 0. The ASCII test refuses letters such as
        // the long s, which uppercases to S.
        const char* found = std::char_traits<char>::find(pairingAlphabet, 32, char(c.toUpper().toLatin1()));
        if (!found || c.unicode() > 127)
            return std::nullopt;
        buffer = (buffer << 5) | quint32(found - pairingAlphabet);
        bits += 5;
        if (bits >= 8) {
            bytes.append(char((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return bytes;
}

}

PairingCode PairingCode::of(const QString& host, quint16 port, const QByteArray& fingerprint)
{
    return {host, port, fingerprint.left(prefixBytes)};
}

std::optional<PairingCode> PairingCode::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return std::nullopt;
    QString code = trimmed.mid(slash + 1);
    code.remove(QLatin1Char('-'));
    code.remove(QLatin1Char(' '));
    const std::optional<QByteArray> prefix = pairingBytes(code);
    // 15 bytes need 24 characters. A 25th would still decode to 15 bytes, its spare bits dropped,
    // so the character count is checked too.
    if (!prefix || prefix->size() != prefixBytes || code.size() != (prefixBytes * 8 + 4) / 5)
        return std::nullopt;

    const QString place = trimmed.left(slash).trimmed();
    // The last colon, as an IPv6 address has colons of its own.
    const qsizetype colon = place.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = place.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint port = place.mid(colon + 1).toUInt(&portOk);
    // Only an address: a name would be looked up, and could be answered by anyone.
    const QHostAddress address(host);
    if (!portOk || port == 0 || port > 65535 || address.isNull())
        return std::nullopt;
    return PairingCode{address.toString(), quint16(port), *prefix};
}

QString PairingCode::text() const
{
    const QString code = pairingBase32(fingerprintPrefix);
    QStringList groups;
    for (qsizetype at = 0; at < code.size(); at += 4)
        groups.append(code.mid(at, 4));
    const QString place = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2/%3").arg(place).arg(port).arg(groups.join(QLatin1Char('-')));
}

QString PairingCode::origin() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    return url.toString();
}

bool PairingCode::names(const QByteArray& fingerprint) const
{
    // The digest must be longer than the prefix, so the 15 bytes alone do not match.
    return fingerprintPrefix.size() == prefixBytes && fingerprint.size() > prefixBytes &&
           fingerprint.startsWith(fingerprintPrefix);
}
