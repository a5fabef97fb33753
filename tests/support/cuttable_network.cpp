/*
 * Relays TCP connections from a local port to the cloud and can break them on demand. Each
 * accepted socket gets a second one to the cloud, and the two are kept as a pair in m_pairs. Bytes
 * from the cloud pass unchanged, whereas those from the till go through forward(), which finds
 * each request's header in order to rewrite its Host line.
 */
#include "support/cuttable_network.h"

#include <QTcpSocket>
#include <QTest>
#include <algorithm>

CuttableNetwork::CuttableNetwork(QUrl cloud) : m_cloud(std::move(cloud))
{
    // m_port is still 0, so the system picks a free port; keeping it lets later restores listen on
    // the same one.
    restore();
    m_port = m_server.serverPort();
    // The line breaks on both sides make the match cover a whole header line, so port 80 cannot
    // match within 8080.
    m_theirHost = QByteArrayLiteral("\r\nHost: 127.0.0.1:") + QByteArray::number(m_cloud.port()) + "\r\n";
    m_ourHost = QByteArrayLiteral("\r\nHost: 127.0.0.1:") + QByteArray::number(m_port) + "\r\n";
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* till = m_server.nextPendingConnection())
            relay(till);
    });
}

void CuttableNetwork::cut()
{
    m_server.close();
    // Each abort drops its pair from the list.
    const std::vector<Pair> open = m_pairs;
    for (const Pair& pair : open)
        pair.till->abort();
}

void CuttableNetwork::restore()
{
    QVERIFY(m_server.listen(QHostAddress::LocalHost, m_port));
}

void CuttableNetwork::relay(QTcpSocket* till)
{
    // As a child of the till's socket, the cloud's is deleted with it.
    auto* cloud = new QTcpSocket(till);
    m_pairs.push_back({till, cloud});
    cloud->connectToHost(QHostAddress::LocalHost, quint16(m_cloud.port()));
    QObject::connect(till, &QTcpSocket::readyRead, till, [this, till] { forward(till); });
    // Bytes that came before the cloud connected wait in the till's buffer; this sends them.
    QObject::connect(cloud, &QTcpSocket::connected, till, [this, till] { forward(till); });
    QObject::connect(cloud, &QTcpSocket::readyRead, till, [till, cloud] { till->write(cloud->readAll()); });
    const auto drop = [this, till] {
        std::erase_if(m_pairs, [till](const Pair& pair) { return pair.till == till; });
        // Disconnecting first keeps the abort from calling drop again.
        till->disconnect();
        till->abort();
        till->deleteLater();
    };
    QObject::connect(till, &QTcpSocket::disconnected, till, drop);
    QObject::connect(cloud, &QTcpSocket::disconnected, till, drop);
}

void CuttableNetwork::forward(QTcpSocket* till)
{
    const auto found = std::find_if(m_pairs.begin(), m_pairs.end(), [till](const Pair& pair) { return pair.till == till; });
    if (found == m_pairs.end() || found->cloud->state() != QAbstractSocket::ConnectedState)
        return;
    Pair& pair = *found;
    QByteArray bytes = till->readAll();
    while (!bytes.isEmpty()) {
        if (pair.upgraded || pair.bodyLeft > 0) {
            const qsizetype passed = pair.upgraded ? bytes.size() : qsizetype(std::min<qint64>(pair.bodyLeft, bytes.size()));
            pair.cloud->write(bytes.left(passed));
            pair.bodyLeft -= pair.upgraded ? 0 : passed;
            bytes.remove(0, passed);
            continue;
        }
        pair.header += bytes;
        bytes.clear();
        const qsizetype end = pair.header.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        bytes = pair.header.mid(end + 4);
        QByteArray header = pair.header.left(end + 4);
        pair.header.clear();
        const qsizetype host = header.toLower().indexOf(m_ourHost.toLower());
        if (host >= 0)
            header.replace(host, m_ourHost.size(), m_theirHost);
        const QByteArray lower = header.toLower();
        pair.upgraded = lower.contains("\r\nupgrade: websocket");
        const qsizetype length = lower.indexOf("\r\ncontent-length:");
        // The 17 is the length of the searched text, line break and colon included:
        // "\r\nContent-Length: 42\r\n" leaves " 42", hence 42. With 10 bytes left and 25 at hand,
        // 10 pass as body and 15 start the next header.
        if (length >= 0)
            pair.bodyLeft = lower.mid(length + 17, lower.indexOf("\r\n", length + 2) - length - 17).trimmed().toLongLong();
        pair.cloud->write(header);
    }
}
