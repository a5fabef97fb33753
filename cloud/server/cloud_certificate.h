#pragma once
#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// The local cloud's TLS identity on the restaurant's network: a self-signed certificate and its
// key, made at the first start and kept in the cloud's folder ("tls/"; the key readable by its
// owner alone). Machines that join trust it by its fingerprint, which the pairing code carries,
// never by a name or an authority.
struct CloudCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // SHA-256 of the certificate's DER form.
    QByteArray fingerprint() const;

    // The one kept in `folder`, made there when there is none. Throws std::runtime_error when it
    // cannot be read or made.
    static CloudCertificate keptIn(const QString& folder);
};
