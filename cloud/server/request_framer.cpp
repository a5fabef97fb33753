/*
 * Tracks where each request's head and body end in a connection's bytes, and refuses one that is
 * malformed or too large. feed() uses up its view piece by piece according to m_phase; endHead()
 * reads the finished head and chooses the next phase, and chunked() steps through a body sent
 * without a length. All progress lives in members, so a request may be split between calls at any
 * byte, and one call may hold several requests. A refusal does not reset that state, so feeding
 * must stop there.
 */
#include "server/request_framer.h"

#include <QList>

namespace {

// Longest chunk size line or trailer line, counted with its line ending.
constexpr qsizetype lineLimit = 1024;

RequestFramer::Refusal malformed(const QString& what)
{
    return {400, QStringLiteral("Malformed request: %1").arg(what)};
}

}  // namespace

std::optional<RequestFramer::Refusal> RequestFramer::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        switch (m_phase) {
        case Phase::Upgraded:
            return std::nullopt;
        case Phase::Idle:
            // Blank lines between requests are allowed before a request line.
            if (bytes.front() == '\r' || bytes.front() == '\n') {
                bytes = bytes.sliced(1);
                continue;
            }
            // The byte that ends Idle is not used up here: it falls through and becomes the first
            // byte of the head.
            m_phase = Phase::Head;
            m_head.clear();
            [[fallthrough]];
        case Phase::Head: {
            // The blank line may be split between two pieces, so the search starts three bytes
            // before the new ones. If m_head ends in "\r\n\r" and "\n" arrives, it is still found,
            // without scanning the whole head again.
            const qsizetype searchFrom = qMax<qsizetype>(0, m_head.size() - 3);
            // However large the piece, at most headBytes + 4 bytes are ever held, the 4 being for
            // the blank line. A pass that goes on leaves m_head at headBytes or less, so there is
            // room for at least 4 bytes and the loop moves forward.
            const qsizetype room = m_bounds.headBytes + 4 - m_head.size();
            const QByteArrayView taken = bytes.first(qMin(bytes.size(), qMax<qsizetype>(room, 0)));
            m_head.append(taken);
            const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
            if (end < 0) {
                if (m_head.size() > m_bounds.headBytes)
                    return Refusal{431, QStringLiteral("The request's head is over the limit of %1 bytes.").arg(m_bounds.headBytes)};
                bytes = bytes.sliced(taken.size());
                continue;
            }
            // Counts how many bytes of this piece belong to the head. With 20 bytes held, 30 taken
            // and the blank line found at 36, used is 36 + 4 - 20 = 20; the other 10 stay in the
            // view for the body or the next request.
            const qsizetype used = end + 4 - (m_head.size() - taken.size());
            m_head.truncate(end + 2);
            bytes = bytes.sliced(used);
            if (std::optional<Refusal> refused = endHead())
                return refused;
            continue;
        }
        case Phase::Body:
            if (m_chunked) {
                if (std::optional<Refusal> refused = chunked(bytes))
                    return refused;
                continue;
            }
            const qint64 taken = qMin<qint64>(m_remaining, bytes.size());
            m_remaining -= taken;
            bytes = bytes.sliced(taken);
            if (m_remaining == 0)
                m_phase = Phase::Idle;
            continue;
        }
    }
    return std::nullopt;
}

std::optional<RequestFramer::Refusal> RequestFramer::endHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    std::optional<qint64> length;
    bool chunked = false;
    bool upgrade = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return malformed(QStringLiteral("a header line without a name"));
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            const qint64 declared = value.toLongLong(&ok);
            // Repeated lengths pass if they agree: 10 and 10 is fine, 10 and 12 is refused. The
            // plus sign needs its own test because toLongLong() accepts it.
            if (!ok || declared < 0 || value.startsWith('+') || (length && *length != declared))
                return malformed(QStringLiteral("its Content-Length is not one length"));
            length = declared;
        } else if (name == "transfer-encoding") {
            if (value.toLower() != "chunked")
                return Refusal{501, QStringLiteral("Only the chunked transfer coding is taken.")};
            chunked = true;
        } else if (name == "upgrade") {
            upgrade = value.toLower() == "websocket";
        }
    }
    // With both, the body's end would depend on which header a reader follows, and this class
    // could lose step with the HTTP server.
    if (chunked && length)
        return malformed(QStringLiteral("it has both a Content-Length and a transfer coding"));
    if (length && *length > m_bounds.bodyBytes)
        return Refusal{413, QStringLiteral("The request's body is %1 bytes, over the limit of %2 bytes.")
                                .arg(*length).arg(m_bounds.bodyBytes)};
    m_head.clear();
    m_head.squeeze();
    m_chunked = chunked;
    m_bodyBytes = 0;
    // Body is entered with a chunked coding or a length above zero; a request with neither ends
    // with its head. An upgrade therefore counts only when no body follows.
    if (chunked) {
        m_step = ChunkStep::Size;
        m_line.clear();
        m_trailerBytes = 0;
        m_phase = Phase::Body;
    } else if (length.value_or(0) > 0) {
        m_remaining = *length;
        m_phase = Phase::Body;
    } else {
        // After an upgrade the bytes are the WebSocket's, no longer requests.
        m_phase = upgrade ? Phase::Upgraded : Phase::Idle;
    }
    return std::nullopt;
}

// A line ends at LF, and an unfinished one stays in m_line for the next call. Callers clear m_line
// after a complete line, or the next would be added to it.
bool RequestFramer::takeLine(QByteArrayView& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype taken = end < 0 ? bytes.size() : end + 1;
    m_line.append(bytes.first(taken));
    bytes = bytes.sliced(taken);
    return end >= 0;
}

RequestFramer::Refusal RequestFramer::overBody() const
{
    return {413, QStringLiteral("The request's body is over the limit of %1 bytes.").arg(m_bounds.bodyBytes)};
}

std::optional<RequestFramer::Refusal> RequestFramer::chunked(QByteArrayView& bytes)
{
    switch (m_step) {
    case ChunkStep::Size: {
        const bool complete = takeLine(bytes);
        if (m_line.size() > lineLimit)
            return malformed(QStringLiteral("a chunk size line is too long"));
        if (!complete)
            return std::nullopt;
        QByteArray size = m_line.trimmed();
        m_line.clear();
        // An extension after the semicolon is dropped: "1A;name=x" becomes "1A", which is 26 in
        // base 16.
        if (const qsizetype extension = size.indexOf(';'); extension >= 0)
            size.truncate(extension);
        bool ok = false;
        const qint64 chunk = size.trimmed().toLongLong(&ok, 16);
        if (!ok || chunk < 0)
            return malformed(QStringLiteral("a chunk size is not a number"));
        // Comparing with what is left avoids a sum that a huge chunk size could overflow. With a
        // limit of 1048576 and 1000000 counted, 48576 are left, so a chunk of C000 (49152) is
        // refused before its data comes.
        if (chunk > m_bounds.bodyBytes - m_bodyBytes)
            return overBody();
        m_bodyBytes += chunk;
        m_remaining = chunk;
        m_step = chunk == 0 ? ChunkStep::Trailer : ChunkStep::Data;
        return std::nullopt;
    }
    case ChunkStep::Data: {
        const qint64 taken = qMin<qint64>(m_remaining, bytes.size());
        m_remaining -= taken;
        bytes = bytes.sliced(taken);
        if (m_remaining == 0)
            m_step = ChunkStep::DataEnd;
        return std::nullopt;
    }
    case ChunkStep::DataEnd:
        // The CRLF after a chunk's data.
        if (takeLine(bytes)) {
            m_line.clear();
            m_step = ChunkStep::Size;
        } else if (m_line.size() > 2) {
            return malformed(QStringLiteral("a chunk is longer than its size"));
        }
        return std::nullopt;
    case ChunkStep::Trailer: {
        const bool complete = takeLine(bytes);
        // The total is limited as well as each line, since many short trailer lines could
        // otherwise go on without end.
        m_trailerBytes += complete ? m_line.size() : 0;
        if (m_line.size() > lineLimit || m_trailerBytes > m_bounds.headBytes)
            return Refusal{431, QStringLiteral("The request's trailer is too long.")};
        if (!complete)
            return std::nullopt;
        const bool last = m_line.trimmed().isEmpty();
        m_line.clear();
        if (last)
            m_phase = Phase::Idle;
        return std::nullopt;
    }
    }
    return std::nullopt;
}
