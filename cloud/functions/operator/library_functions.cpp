/*
 * Creates, edits and retires entries of the image library, one document for each id. create() and
 * importDemo() build a whole entry with newEntry() and write it through createOnce(), which
 * decides on the document as read for that same commit. update() and archive() go through
 * change(), which needs the entry to exist and stamps "updatedAt". Input is checked before the
 * store is touched, so a refused call writes nothing.
 */
#include "functions/operator/library_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "core/data/db/field_transform.h"

#include <QJsonObject>
#include <memory>

namespace LibraryFunctions {

namespace {

const QString library = QStringLiteral("admin_image_library");

QVariant serverTime()
{
    // A marker rather than a time: the store fills in its own clock's time when it commits the
    // write.
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}});
}

QString entryPath(const QString& id)
{
    return library + QLatin1Char('/') + id;
}

FunctionError invalid(const QString& message)
{
    return FunctionError(QStringLiteral("INVALID_ARGUMENT"), message);
}

// The name is tested after trimming, so one made of blanks is refused, while description and
// category may be empty. All three keys are in the result, so an update writes all three.
QVariantMap textsOf(const QJsonValue& data)
{
    const QString name = FunctionInput::text(data, "name").trimmed();
    if (name.isEmpty())
        throw invalid(QStringLiteral("An image needs a name."));
    return {{QStringLiteral("name"), name},
            {QStringLiteral("description"), FunctionInput::text(data, "description").trimmed()},
            {QStringLiteral("category"), FunctionInput::text(data, "category").trimmed()}};
}

// A new entry's picture: its address, and its object under the entry's own name.
QVariantMap pictureOf(const QJsonValue& data, const QString& id)
{
    const QString address = FunctionInput::text(data, "imageUrl");
    const QString path = FunctionInput::text(data, "storagePath");
    if (address.isEmpty())
        throw invalid(QStringLiteral("An image needs its address."));
    // For the id "x1", both "admin_image_library/x1.jpg" and "admin_image_library/x1/photo.jpg"
    // pass. A ".." is refused because a path could begin correctly and still lead elsewhere.
    if (!path.startsWith(entryPath(id)) || path.contains(QStringLiteral("..")))
        throw invalid(QStringLiteral("The picture must lie under the entry's name."));
    return {{QStringLiteral("imageUrl"), address}, {QStringLiteral("storagePath"), path}};
}

// Sets the new entry unless its id is taken; whether it did.
QCoro::Task<bool> createOnce(RemoteStore& store, QString id, QVariantMap entry)
{
    // Shared because the judge is handed over as a copyable function: a copy of it still sets the
    // flag that is read here after the commit.
    auto created = std::make_shared<bool>(false);
    const QString path = entryPath(id);
    const RemoteStore::CommitJudge judge = [path, entry, created](const QList<std::optional<StoredDocument>>& read,
                                                                  CommitRequest& request) {
        // value(0) is an empty optional for a missing document and for an empty list alike. When
        // the entry exists, the judge adds no write and the flag stays false.
        if (read.value(0))
            return;
        request.writes.append(WriteOperation::set(path, entry, {}));
        *created = true;
    };
    CommitRequest request;
    // The judge receives the documents in the order of this list, so its index 0 is the entry.
    QStringList reads{path};
    co_await store.commitJudged(std::move(request), std::move(reads), judge);
    co_return *created;
}

QCoro::Task<QJsonValue> change(RemoteStore& store, QString id, QVariantMap fields)
{
    // Read first so that a missing entry gives NOT_FOUND with a message fit to show, before any
    // write is tried.
    const std::optional<StoredDocument> entry = co_await store.getDocument(entryPath(id));
    if (!entry)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("This image is no longer in the library."));
    fields.insert(QStringLiteral("updatedAt"), serverTime());
    CommitRequest request;
    request.writes = {WriteOperation::update(entryPath(id), fields)};
    co_await store.commit(std::move(request));
    const QJsonObject reply{{"id", id}};
    co_return reply;
}

// textsOf() runs before pictureOf(), so a call lacking both name and picture is told about the
// name. The key sets do not overlap, so no insert replaces an earlier value.
QVariantMap newEntry(const QJsonValue& data, const QString& id)
{
    QVariantMap entry = textsOf(data);
    entry.insert(pictureOf(data, id));
    entry.insert({{QStringLiteral("isActive"), true}, {QStringLiteral("createdAt"), serverTime()},
                  {QStringLiteral("updatedAt"), serverTime()}});
    return entry;
}

}

QCoro::Task<QJsonValue> create(FunctionCall call, FunctionAuthority& authority)
{
    const QString id = FunctionInput::documentId(call.data.toObject(), "id");
    const QVariantMap entry = newEntry(call.data, id);
    // archive() keeps the document, so an archived entry still holds its id and creating it again
    // is refused.
    const bool created = co_await createOnce(authority.store, id, entry);
    if (!created)

        throw FunctionError(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("This image is in the library already."));
    const QJsonObject reply{{"id", id}};
    co_return reply;
}

QCoro::Task<QJsonValue> update(FunctionCall call, FunctionAuthority& authority)
{
    const QString id = FunctionInput::documentId(call.data.toObject(), "id");
    // The texts are checked before change() reads the entry, so an empty name is reported even for
    // an id that does not exist. The picture's address and path are not among the fields written.
    co_return co_await change(authority.store, id, textsOf(call.data));
}

QCoro::Task<QJsonValue> archive(FunctionCall call, FunctionAuthority& authority)
{
    const QString id = FunctionInput::documentId(call.data.toObject(), "id");
    // Only this flag and "updatedAt" are written; the texts and the picture are not named in the
    // write.
    QVariantMap inactive{{QStringLiteral("isActive"), false}};
    co_return co_await change(authority.store, id, std::move(inactive));
}

QCoro::Task<QJsonValue> importDemo(FunctionCall call, FunctionAuthority& authority)
{
    const QString id = FunctionInput::documentId(call.data.toObject(), "id");
    if (!id.startsWith(QLatin1String("demo_")))
        throw invalid(QStringLiteral("A demo photo's id begins with demo_."));
    const QString digest = FunctionInput::text(call.data, "imageHash");
    // A SHA-256 is 32 bytes, which makes 64 hexadecimal digits; the length is what is tested.
    if (digest.size() != 64)
        throw invalid(QStringLiteral("A demo photo needs the SHA-256 of its bytes."));
    QVariantMap entry = newEntry(call.data, id);
    entry.insert({{QStringLiteral("source"), QStringLiteral("restaurant_demo")}, {QStringLiteral("imageHash"), digest}});
    // Unlike in create(), a taken id is no error, so the same import can be repeated: the first
    // run replies true, later ones false, and the entry is left as it was.
    const bool created = co_await createOnce(authority.store, id, entry);
    const QJsonObject reply{{"created", created}};
    co_return reply;
}

}
