#pragma once
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <memory>

// A raw HTTP client on a connection of its own, bound to `from` (any of 127.0.0.0/8 reaches
// the local cloud, and the cloud takes each for another machine): sends what it is told and
// keeps what comes back, as an attacker's plain client would.
struct RawHttpClient
{
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray answer;
    bool closed = false;

    // `request`, when given, goes as soon as the connection is made.
    RawHttpClient(const QHostAddress& from, const QHostAddress& to, quint16 port, const QByteArray& request = {})
    {
        socket->bind(from);
        if (!request.isEmpty())
            QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [this, request] { socket->write(request); });
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] { answer += socket->readAll(); });
        QObject::connect(socket.get(), &QTcpSocket::disconnected, socket.get(), [this] { closed = true; });
        socket->connectToHost(to, port);
    }
    bool connected() { return socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(5000); }
    // The status of a complete answer; 0 until one came.
    int status() const
    {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0 || !answer.startsWith("HTTP/1.1 "))
            return 0;
        const qsizetype length = answer.indexOf("Content-Length: ");
        if (length < 0 || answer.size() < end + 4 + answer.mid(length + 16, answer.indexOf("\r\n", length) - length - 16).toInt())
            return 0;
        return answer.mid(9, 3).toInt();
    }
    QByteArray body() const { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }
    QJsonObject json() const { return QJsonDocument::fromJson(body()).object(); }
    // The "message" of an answer in the cloud's error form.
    QString message() const
    {
        return json().value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    }
    // Sends a whole request and waits for its answer; false when none came.
    bool exchange(const QByteArray& request, int timeoutMs = 15000)
    {
        if (!connected())
            return false;
        socket->write(request);
        return QTest::qWaitFor([this] { return status() != 0; }, timeoutMs);
    }
};

// A POST to the local cloud on loopback with the given extra header lines ("Name: value\r\n").
inline QByteArray rawPost(quint16 port, const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
                          const QByteArray& extra = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nContent-Type: " +
           contentType + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}
