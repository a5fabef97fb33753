#pragma once
#include "store/rules/store_caller.h"

#include "core/data/db/database_error.h"
#include "core/data/db/query_definition.h"
#include "core/data/db/write_operation.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class Clock;

// What a caller asks to do with a document or a collection.
enum class StoreOperation { Get, Query, Listen, Create, Update, Delete };

// The one table of who may do what in the store of record, for every caller that is not a
// function handler. Owners reach their own tree; members reach their store's collections as
// the rights of their member record allow, in the permission centre's vocabulary (a panel
// route and its "view", "create", "update", "delete" actions); a suspended store reads but does
// not write; operator and server-written records are written by function handlers only; a path
// the table does not name is refused. Decisions are pure: the caller's store facts are read
// by whoever asks (RuledStore) from the store itself.
class StoreRules
{
public:
    // Panel route → action keys, as the permission centre gives a member record; empty for a
    // record that grants nothing (not active, say).
    using ModuleRights = QMap<QString, QStringList>;
    using MemberRights = std::function<ModuleRights(const QVariantMap& memberRecord)>;

    struct Options
    {
        // Whether an address (lower-cased) is an operator's: the cloud's one operator list.
        std::function<bool(const QString& email)> isOperator;
        MemberRights memberRights;
        // The server's: a member's own clock-in is taken at its time. Without it none is.
        const Clock* clock = nullptr;
    };

    // The store a path lies in and the caller's standing there, as the store holds them now.
    struct StoreFacts
    {
        std::optional<QVariantMap> store;    // users/{storeId}
        std::optional<QVariantMap> member;   // users/{storeId}/members/{caller}
        ModuleRights rights;                 // what the member record grants
        std::optional<QVariantMap> ticket;   // support_tickets/{id}, for a path below it
    };

    enum class Verdict {
        Allowed,
        Denied,
        EachDocument,   // a read of the collection is judged document by document
    };

    explicit StoreRules(Options options);

    bool isOperator(const QString& email) const;

    // The store whose facts a decision on the path needs: "users/{id}" and everything under it.
    static std::optional<QString> storeOf(const QString& path);
    // The support ticket a path lies below ("support_tickets/{id}/messages…"), if any.
    static std::optional<QString> ticketOf(const QString& path);
    // The facts of a store and of the caller's member record there, its rights read once for
    // every decision made on them.
    StoreFacts factsOf(std::optional<QVariantMap> store, std::optional<QVariantMap> member) const;
    // Whether a decision on the write reads the fields it writes (`exists`: its document is
    // stored); if not, a whole set the client sent encoded need not be decoded to be judged.
    static bool judgesFieldsOf(const QString& path, const WriteOperation& write, bool exists);

    // A document: `stored` is its data in the store now (none when missing); `write` the write
    // for Create, Update and Delete.
    bool allowsDocument(const StoreCaller& caller, StoreOperation operation, const QString& path,
                        const StoreFacts& facts, const std::optional<QVariantMap>& stored,
                        const WriteOperation* write = nullptr) const;
    // A query or listen of a collection (`group`: of every collection with that id); `query`,
    // when known, its conditions.
    Verdict allowsCollection(const StoreCaller& caller, StoreOperation operation, const QString& path, bool group,
                             const StoreFacts& facts, const QuerySpec* query = nullptr) const;

    // The customer whose balance a commit would part from its ledger entries, if any: a balance
    // moves only with new entries of the same sum in the same commit (an increment, or a new
    // customer's opening figure with its entry), an entry keeps its customer, type and amount
    // once made, and an entry is deleted only with its customer. `stored` holds each write's
    // document as it is now; writes are in their judged form.
    static std::optional<QString> unbalancedCustomer(const QList<WriteOperation>& writes,
                                                     const QList<std::optional<QVariantMap>>& stored);

    // "permission-denied", the refusal every caller gets.
    static DatabaseError denied(StoreOperation operation, const QString& path);

private:
    Options m_options;
};
