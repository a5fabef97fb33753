/*
 * Loads the key and certificate that identify this cloud over TLS, making and storing a new pair
 * first when either file is missing. keptIn() is the way in: it has makeCertificate() build both
 * as PEM, stores the key before the certificate, then reads both files back, so a first start and
 * a later one go through the same check. Failures surface as std::runtime_error through
 * certificateFailure(), and the OpenSSL objects held in a unique_ptr are freed on the way out.
 */
#include "server/cloud_certificate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenSslFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};

[[noreturn]] void certificateFailure(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QByteArray bioBytes(BIO* bio)
{
    // The memory belongs to the BIO, so the bytes are copied out before it is freed.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// A P-256 key and a ten-year self-signed certificate for it, both as PEM.
std::pair<QByteArray, QByteArray> makeCertificate()
{
    std::unique_ptr<EVP_PKEY, OpenSslFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, OpenSslFree> certificate(X509_new());
    if (!key || !certificate)
        certificateFailure(QStringLiteral("OpenSSL could not make a key"));
    // X.509 counts versions from zero: 2 stands for version 3.
    X509_set_version(certificate.get(), 2);
    // A random serial: a remade certificate is never taken for the old one.
    QByteArray serial(16, '\0');
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly) || random.read(serial.data(), serial.size()) != serial.size())
        certificateFailure(QStringLiteral("No random bytes for the certificate's serial"));
    // Clearing the top bit keeps the serial within 16 bytes in DER, where a set one would need a
    // leading zero byte to stay positive: 0xff becomes 0x7f.
    serial[0] = char(serial[0] & 0x7f);
    BIGNUM* number = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()), int(serial.size()), nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    // Valid from a day ago, so a machine whose clock runs a few hours behind still finds it in
    // force.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Quelmo local cloud"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        certificateFailure(QStringLiteral("OpenSSL could not sign the certificate"));

    std::unique_ptr<BIO, OpenSslFree> keyPem(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, OpenSslFree> certificatePem(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certificatePem.get(), certificate.get()))
        certificateFailure(QStringLiteral("OpenSSL could not write the certificate"));
    return {bioBytes(certificatePem.get()), bioBytes(keyPem.get())};
}

// Written beside, made owner-only before a byte goes in, then renamed into place.
void writeOwnerOnly(const QString& path, const QByteArray& bytes)
{
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the file in one step.
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".new"));
    const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0)
        certificateFailure(QStringLiteral("Cannot write %1").arg(path));
    // open() applies its mode only to a file it creates; a leftover ".new" keeps its old one until
    // this call.
    bool written = ::fchmod(file, S_IRUSR | S_IWUSR) == 0;
    // write() may take fewer bytes than asked: of 240, a first call that takes 100 leaves 140 for
    // the next, from offset 100. Zero or an error ends the loop.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t now = ::write(file, bytes.constData() + done, size_t(bytes.size() - done));
        written = now > 0;
        done += written ? now : 0;
    }
    // The calls stand left of `&& written` so that the file is closed even after a failed write.
    written = ::fsync(file) == 0 && written;
    written = ::close(file) == 0 && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        certificateFailure(QStringLiteral("Cannot write %1").arg(path));
    }
}

}

QByteArray CloudCertificate::fingerprint() const
{
    return certificate.digest(QCryptographicHash::Sha256);
}

CloudCertificate CloudCertificate::keptIn(const QString& folder)
{
    const QDir tls(QDir(folder).filePath(QStringLiteral("tls")));
    const QString certificatePath = tls.filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = tls.filePath(QStringLiteral("key.pem"));
    // One file without the other is useless, so both are made anew when either is missing.
    if (!QFile::exists(certificatePath) || !QFile::exists(keyPath)) {
        if (!QDir().mkpath(tls.path()))
            certificateFailure(QStringLiteral("Cannot make the folder %1").arg(tls.path()));
        QFile::setPermissions(tls.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const auto [certificatePem, keyPem] = makeCertificate();
        // The key first: a certificate without its key would be kept and never work.
        writeOwnerOnly(keyPath, keyPem);
        QSaveFile file(certificatePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(certificatePem) != certificatePem.size() || !file.commit())
            certificateFailure(QStringLiteral("Cannot write %1").arg(certificatePath));
    }
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        certificateFailure(QStringLiteral("Cannot read the local cloud's certificate in %1").arg(tls.path()));
    CloudCertificate kept{QSslCertificate(certificateFile.readAll(), QSsl::Pem),
                          QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    // Damaged files are reported and left in place: a new pair would have another fingerprint, and
    // the machines that trust the old one would no longer match.
    if (kept.certificate.isNull() || kept.key.isNull())
        certificateFailure(QStringLiteral("The local cloud's certificate in %1 cannot be read; remove the folder to "
                                          "make a new one (joined machines pair again)").arg(tls.path()));
    return kept;
}
