#include "store/document_codec.h"

#include "fuzz_checks.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// Any bytes as a cache row, a queued write or a client of the served store may hand them over:
// a read refuses them or gives a document that writes and reads back to the same bytes, the
// check takes nothing a read refuses, and a field read alone is that field of the whole read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = QStringLiteral("bills/b1");
    const std::optional<QVariantMap> read = fuzzAttempt([&] { return DocumentCodec::decode(bytes, path); });
    const bool checked = fuzzAttempt([&] { DocumentCodec::check(bytes, path); return true; }).has_value();
    if (checked && !read)
        fuzzFail("the check took what a read refuses");
    const std::optional<QVariantMap> written = fuzzAttempt([&] { return DocumentCodec::decodeWriteData(bytes, path); });
    if (read && !written)
        fuzzFail("write data refused a document");
    if (!read)
        return 0;
    const QByteArray again = DocumentCodec::encode(*read);
    if (DocumentCodec::encode(DocumentCodec::decode(again, path)) != again)
        fuzzFail("a document read back is not the document written");
    int fields = 0;
    for (auto it = read->constBegin(); it != read->constEnd() && fields < 4; ++it, ++fields) {
        const auto found = fuzzAttempt([&] { return DocumentCodec::find(bytes, {it.key()}, path); });
        if (!found || !*found)
            fuzzFail("a field of the document was not found alone");
        if (DocumentCodec::encode({{"v", **found}}) != DocumentCodec::encode({{"v", it.value()}}))
            fuzzFail("a field read alone differs from the whole read's");
    }
    return 0;
}
