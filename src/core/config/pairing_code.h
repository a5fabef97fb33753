#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What another machine types to join this machine's local cloud: its network address and port
// and the first 120 bits of the SHA-256 fingerprint of its TLS certificate, so the joining
// program can tell the serving machine from a man in the middle before it sends anything.
// Text form: "192.168.1.20:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY" ("[fe80::1]:53117/…" for IPv6).
struct PairingCode
{
    static constexpr int prefixBytes = 15;

    QString host;
    quint16 port = 0;
    QByteArray fingerprintPrefix;

    // `fingerprint` is the certificate's whole SHA-256 digest.
    static PairingCode of(const QString& host, quint16 port, const QByteArray& fingerprint);
    // Case, spaces and dashes in the code part do not matter; nothing when the text is no code.
    static std::optional<PairingCode> parse(const QString& text);

    QString text() const;
    // "https://host:port".
    QString origin() const;
    // Whether a certificate of that whole SHA-256 digest is the one the code names.
    bool names(const QByteArray& fingerprint) const;
};
