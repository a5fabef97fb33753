#pragma once
#include "server/request_bounds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Follows the requests of one connection byte by byte as they arrive, before the HTTP server
// reads them, so one over its face's bounds is refused while it is still small: a head over
// the limit or with a declared length over it is refused at once, a body without a length is
// counted chunk by chunk and cut at the limit. Keeps only the head being read.
class RequestFramer
{
public:
    enum class Phase { Idle, Head, Body, Upgraded };
    struct Refusal
    {
        int status;
        QString message;
    };

    explicit RequestFramer(const RequestBounds& bounds) : m_bounds(bounds) {}

    // The next bytes of the connection; a refusal once a request goes past the bounds, after
    // which the connection is not followed further.
    std::optional<Refusal> feed(QByteArrayView bytes);
    Phase phase() const { return m_phase; }

private:
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    std::optional<Refusal> endHead();
    std::optional<Refusal> chunked(QByteArrayView& bytes);
    // Takes bytes up to a CRLF into m_line; whether the line is complete.
    bool takeLine(QByteArrayView& bytes);
    Refusal overBody() const;

    RequestBounds m_bounds;
    Phase m_phase = Phase::Idle;
    QByteArray m_head;
    bool m_chunked = false;
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    ChunkStep m_step = ChunkStep::Size;
    QByteArray m_line;
    qsizetype m_trailerBytes = 0;
};
