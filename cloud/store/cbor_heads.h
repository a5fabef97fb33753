#pragma once
#include <QByteArrayView>
#include <QCborStreamReader>
#include <QString>
#include <QtEndian>

#include <limits>

// CBOR heads read straight from the bytes: the one reader under the document codec's decoder,
// field finder and check, and under the wire's readers of a batch's commit and its answer, so
// all of them take the same forms and refuse the same damage. Each throws Malformed.
class CborHeads
{
public:
    // Every reader here recurses once per level: deeper values are refused, so no input
    // exhausts the stack.
    static constexpr qsizetype deepest = 512;

    // What is wrong with the bytes, for the reader to name.
    struct Malformed
    {
        QString reason;
    };

    explicit CborHeads(QByteArrayView bytes)
        : m_at(reinterpret_cast<const uchar*>(bytes.data())), m_end(m_at + bytes.size())
    {
    }

protected:
    // Sixteen bytes, so a head comes back in two registers.
    struct Head
    {
        quint64 argument = 0;
        quint8 major = 0;
        bool indefinite = false;
        quint8 info = 0;   // the low five bits of the first byte
    };

    static Malformed cutShort() { return Malformed{QStringLiteral("the document is cut short")}; }
    static Malformed tooDeep() { return Malformed{QStringLiteral("values nested too deep")}; }
    static Malformed otherChunk() { return Malformed{QStringLiteral("a string chunk of another kind")}; }
    static Malformed notUtf8() { return Malformed{QStringLiteral("text that is not UTF-8")}; }
    static Malformed unexpectedSimple()
    {
        return Malformed{QStringLiteral("unexpected value of CBOR type %1").arg(int(QCborStreamReader::SimpleType))};
    }

    Q_ALWAYS_INLINE quint8 peekMajor() const
    {
        if (m_at == m_end)
            throw cutShort();
        return *m_at >> 5;
    }

    // The break that ends a container of unknown length, taken when it is there.
    Q_ALWAYS_INLINE bool atBreak()
    {
        if (m_at == m_end)
            throw cutShort();
        if (*m_at != 0xff)
            return false;
        ++m_at;
        return true;
    }

    Q_ALWAYS_INLINE Head head()
    {
        if (m_at == m_end)
            throw cutShort();
        const quint8 initial = *m_at++;
        if ((initial & 0x1f) < 24)
            return Head{quint64(initial & 0x1f), quint8(initial >> 5), false, quint8(initial & 0x1f)};
        return longHead(initial);
    }

    // A head whose argument follows it, or of unknown length.
    Q_NEVER_INLINE Head longHead(quint8 initial)
    {
        Head head{quint64(initial & 0x1f), quint8(initial >> 5), false, quint8(initial & 0x1f)};
        if (head.argument == 31) {
            if (head.major < 2 || head.major > 5)
                throw Malformed{QStringLiteral("an unexpected break or length")};
            head.indefinite = true;
            head.argument = 0;
            return head;
        }
        if (head.argument > 27)
            throw Malformed{QStringLiteral("a reserved length")};
        const qsizetype size = qsizetype(1) << (head.argument - 24);
        if (m_end - m_at < size)
            throw cutShort();
        switch (size) {
        case 1:
            head.argument = *m_at;
            break;
        case 2:
            head.argument = qFromBigEndian<quint16>(m_at);
            break;
        case 4:
            head.argument = qFromBigEndian<quint32>(m_at);
            break;
        default:
            head.argument = qFromBigEndian<quint64>(m_at);
            break;
        }
        m_at += size;
        return head;
    }

    // The next `size` bytes, passed over.
    Q_ALWAYS_INLINE const uchar* take(quint64 size)
    {
        if (quint64(m_end - m_at) < size)
            throw cutShort();
        const uchar* start = m_at;
        m_at += size;
        return start;
    }

    // The chunks of a string of unknown length, each given to `chunk` as its bytes.
    template <typename Chunk>
    void chunks(const Head& string, Chunk chunk)
    {
        while (!atBreak()) {
            const Head part = head();
            if (part.major != string.major || part.indefinite)
                throw otherChunk();
            chunk(QByteArrayView(take(part.argument), qsizetype(part.argument)));
        }
    }

    // A text or byte string's bytes, or its chunks, passed over.
    void skipString(const Head& string)
    {
        if (string.indefinite)
            chunks(string, [](QByteArrayView) {});
        else
            take(string.argument);
    }

    void skip(qsizetype depth)
    {
        if (depth > deepest)
            throw tooDeep();
        skipAfter(head(), depth);
    }

    // The rest of the value at `depth` whose head was read, passed over.
    void skipAfter(const Head& value, qsizetype depth)
    {
        switch (value.major) {
        case 2:
        case 3:
            skipString(value);
            return;
        case 4:
        case 5: {
            if (value.major == 5 && value.argument > std::numeric_limits<quint64>::max() / 2)
                throw cutShort();
            const quint64 items = value.major == 5 ? value.argument * 2 : value.argument;
            for (quint64 n = 0; value.indefinite ? !atBreak() : n < items; ++n)
                skip(depth + 1);
            return;
        }
        case 6:
            skip(depth + 1);
            return;
        default:   // integers, simple values and floats: the head is all of it
            return;
        }
    }

    const uchar* m_at;
    const uchar* m_end;
};
