#pragma once
#include <QByteArray>
#include <QTcpServer>
#include <QUrl>
#include <vector>

class QTcpSocket;

// The network between one till and the serving machine, which can be cut and put back: every
// connection to its port is relayed to the cloud's, the Host header naming the cloud's own
// address (which the cloud checks). Cut, it drops every open connection and refuses new ones.
class CuttableNetwork
{
public:
    explicit CuttableNetwork(QUrl cloud);
    // The relays end before the server that owns their sockets: a socket closing in the server's
    // destructor would drop its pair from a list already gone.
    ~CuttableNetwork() { cut(); }

    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    void cut();
    // The same port as before, as a network coming back leaves the address as it was.
    void restore();

private:
    struct Pair
    {
        QTcpSocket* till;
        QTcpSocket* cloud;
        QByteArray header;        // a request's header from the till, until it is whole
        qint64 bodyLeft = 0;      // bytes of the request's body still to pass on as they are
        bool upgraded = false;    // a WebSocket: everything passes as it is
    };

    void relay(QTcpSocket* till);
    void forward(QTcpSocket* till);

    QUrl m_cloud;
    QTcpServer m_server;
    quint16 m_port = 0;
    QByteArray m_ourHost;
    QByteArray m_theirHost;
    std::vector<Pair> m_pairs;
};
