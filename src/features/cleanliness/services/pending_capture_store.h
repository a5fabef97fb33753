#pragma once
#include "features/cleanliness/models/pending_capture.h"

#include <QString>
#include <optional>

// The device copy of each check's capture, kept until its upload is confirmed, so a retry sends
// exactly the same photo, times and location. One file per copy, named by its key
// ("cleanliness_capture_<store>_<user>_<contributor>_<check>"), in a folder only this user may
// read; each copy is written whole and then renamed into place, so a crash leaves the old copy
// or the new one, never a part.
class PendingCaptureStore
{
public:
    // `scope` is the store id, the signed-in user id and the contributor id joined by "_".
    PendingCaptureStore(QString folder, QString scope) : m_folder(std::move(folder)), m_scope(std::move(scope)) {}

    // Nothing when there is no copy; an undecodable copy fails.
    std::optional<PendingCapture> read(const QString& checkId) const;
    // Keeps the first capture of a check; the same capture again passes without a write,
    // another is refused with "This photo is locked. Retry its upload instead.".
    void save(const QString& checkId, const PendingCapture& capture) const;
    // Refused with "Photo submitted, but local evidence cleanup failed." when the copy stays.
    void remove(const QString& checkId) const;

    QString key(const QString& checkId) const;

private:
    QString pathOf(const QString& checkId) const;

    QString m_folder;
    QString m_scope;
};
