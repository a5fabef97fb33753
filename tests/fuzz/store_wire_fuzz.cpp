#include "store/document_codec.h"
#include "store/store_wire.h"

#include "fuzz_checks.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace {
// What an answer is read against: a commit that sent one bill whole.
const CommitRequest& sentBill()
{
    static const CommitRequest request{QStringLiteral("w1"),
                                       {WriteOperation::set(QStringLiteral("users/ownerA/bills/b1"), {}, {})},
                                       {},
                                       {DocumentCodec::encode({{QStringLiteral("total"), 803.0}})}};
    return request;
}
}

// Any bytes as another machine may send them to the served store as a commit, or back as its
// answer: a read refuses them or gives a commit that writes and reads back to the same message,
// and every document it takes as sent is one the codec's check takes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzzAttempt([&] { return StoreWire::opOf(bytes); });
    fuzzAttempt([&] { return StoreWire::entriesOf(bytes).size(); });
    fuzzAttempt([&] { return StoreWire::commitResultFrom(bytes, sentBill()).sequence; });
    const std::optional<CommitRequest> read = fuzzAttempt([&] { return StoreWire::commitFrom(bytes); });
    if (!read)
        return 0;
    for (const QByteArray& document : read->documents) {
        if (!document.isEmpty() && !fuzzAttempt([&] { DocumentCodec::check(document, {}); return true; }))
            fuzzFail("a commit took a document the check refuses");
    }
    const QByteArray message = StoreWire::commitMessage(*read);
    const std::optional<CommitRequest> again =
        fuzzAttempt([&] { return StoreWire::commitFrom(StoreWire::entriesOf(message).value(QStringLiteral("commit"))); });
    if (!again)
        fuzzFail("a commit written from one read is refused");
    if (StoreWire::commitMessage(*again) != message)
        fuzzFail("a commit read back is not the commit written");
    return 0;
}
