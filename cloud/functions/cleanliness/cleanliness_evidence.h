#pragma once
#include "storage/storage_endpoint.h"

#include <QCoroTask>
#include <QString>

class RuledStore;
struct FunctionAuthority;
struct StoredObject;

// A cleanliness check's photo, "cleanlinessEvidence/<store>/<check>/photo.jpg", judged on the
// check as the store of record holds it.
namespace CleanlinessEvidence {

inline const QString prefix = QStringLiteral("cleanlinessEvidence/");
inline constexpr qint64 maxPhotoBytes = 2097152;

// Read by whoever may read the check; uploaded once, by the account that started the check
// while it is "uploading", as a JPEG of at most 2,097,152 bytes whose metadata "imageHash" is
// the check's digest.
QCoro::Task<bool> mayAccess(RuledStore& store, StorageEndpoint::JudgedAccess access);

// The upload watcher: hashes the stored bytes and, when they give the check's digest while it
// is "uploading", sets it "submitted" with "receivedAt" in one commit on the version it read.
void confirm(const StoredObject& object, FunctionAuthority& authority);

}  // namespace CleanlinessEvidence
