#pragma once
#include "core/platform/key_value_store.h"

#include <QString>

// The device's key-value store as one CBOR file (CBOR keeps integers and reals apart), written
// whole through a temporary file and renamed into place, so a crash leaves the old or the new
// file, never half of one. A file that cannot be read is moved aside and the store starts empty.
class FileKeyValueStore final : public KeyValueStore
{
    Q_OBJECT
public:
    explicit FileKeyValueStore(QString path, QObject* parent = nullptr);

    QString path() const { return m_path; }

    // preferences.cbor in the user's application data folder.
    static QString defaultPath();

protected:
    QCoro::Task<QVariantMap> readAll() override;
    QCoro::Task<> writeAll(const QVariantMap& values) override;

private:
    QString m_path;
};
