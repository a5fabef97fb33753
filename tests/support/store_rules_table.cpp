/*
 * Holds one access matrix and the data it is judged against: callers and paths span it, seed gives
 * the documents that make each caller what the matrix assumes, and allowed looks up a cell. The
 * parts are joined by name and by position, so a change to one usually needs a matching change in
 * the others. addRows unfolds the matrix into test rows, while resolved turns a path template into
 * a real path for one caller.
 */
#include "support/store_rules_table.h"

#include <QHash>
#include <QTest>

namespace StoreRulesTable {

namespace {

const QString all = QStringLiteral("gqlcud");

QVariantMap member(const QString& email, const QString& role, const QString& status = QStringLiteral("active"))
{
    return {{"email", email}, {"role", role}, {"status", status}, {"permissionMode", "role_only"}};
}

}  // namespace

QString operatorEmail()
{
    return QStringLiteral("ops@quelmo.test");
}

const QList<Caller>& callers()
{
    // The names are the keys of the table in allowed. The list is static, so references handed out
    // by callerNamed stay valid.
    static const QList<Caller> list{
        {"owner", "ownerA", "a@quelmo.test"},
        {"another owner", "ownerB", "b@quelmo.test"},
        {"manager", "m-manager", "manager@quelmo.test"},
        {"accountant", "m-accountant", "accountant@quelmo.test"},
        {"cashier", "m-cashier", "cashier@quelmo.test"},
        {"staff", "m-staff", "staff@quelmo.test"},
        {"custom", "m-custom", "custom@quelmo.test"},
        {"revoked member", "m-revoked", "revoked@quelmo.test"},
        {"operator", "op1", operatorEmail()},
        {"anonymous", "", ""},
        {"suspended store's owner", "ownerS", "s@quelmo.test"},
    };
    return list;
}

const QList<Path>& paths()
{
    // The order fixes the columns in allowed: a path inserted here needs a new entry at the same
    // position in each row there.
    static const QList<Path> list{
        {"own tree", "users/{self}/products/own1", "users/{self}/products/own2"},
        {"another owner's tree", "users/ownerC/products/p1", "users/ownerC/products/p2"},
        {"bills", "users/ownerA/bills/b1", "users/ownerA/bills/b2"},
        {"products", "users/ownerA/products/p1", "users/ownerA/products/p2"},
        {"members", "users/ownerA/members/m-cashier", "users/ownerA/members/m-new"},
        {"operator records", "app_config/super_admins", "app_config/stats"},
        {"counters", "users/ownerA/counters/billing", "users/ownerA/counters/other"},
        {"settings", "users/ownerA/settings/attendance", "users/ownerA/settings/other"},
    };
    return list;
}

QList<std::pair<QString, QVariantMap>> seed()
{
    // This member's rights come from customPermissions, not from the role. The table expects reads
    // alone ("gql") on bills, products, counters and settings, and nothing on members.
    QVariantMap custom = member("custom@quelmo.test", "custom");
    custom.insert("permissionMode", "custom_only");
    custom.insert("customPermissions", QVariantMap{{"/billing", QVariantList{"view"}}});
    QList<std::pair<QString, QVariantMap>> documents{
        {"users/ownerA", {{"shopName", "Annapurna"}, {"status", "active"}}},
        {"users/ownerA/bills/b1", {{"total", 250.0}}},
        {"users/ownerA/products/p1", {{"name", "Masala Chai"}}},
        {"users/ownerA/counters/billing", {{"billNumber", qint64(7)}}},
        {"users/ownerA/settings/attendance", {{"requireGeoFence", true}, {"geoFenceRadius", qint64(150)}}},
        {"users/ownerA/members/m-manager", member("manager@quelmo.test", "manager")},
        {"users/ownerA/members/m-accountant", member("accountant@quelmo.test", "accountant")},
        {"users/ownerA/members/m-cashier", member("cashier@quelmo.test", "cashier")},
        {"users/ownerA/members/m-staff", member("staff@quelmo.test", "staff")},
        {"users/ownerA/members/m-custom", custom},
        {"users/ownerA/members/m-revoked", member("revoked@quelmo.test", "manager", "disabled")},
        {"users/ownerC", {{"shopName", "Other"}}},
        {"users/ownerC/products/p1", {{"name", "Filter Coffee"}}},
        {"users/ownerS", {{"shopName", "Closed"}, {"status", "suspended"}}},
        {"app_config/super_admins", {{"emails", QVariantList{operatorEmail()}}}},
    };
    // Gives each signed-in caller an existing document in their own tree, so a get, update or
    // delete there has something to act on. The anonymous caller has no uid and so no tree.
    for (const Caller& caller : callers()) {
        if (!caller.uid.isEmpty())
            documents.append({"users/" + caller.uid + "/products/own1", {{"name", "Own"}}});
    }
    return documents;
}

QStringList watchedPaths()
{
    QStringList watched;
    for (const auto& [path, data] : seed())
        watched.append(path);
    for (const Caller& caller : callers()) {
        for (const Path& path : paths())
            watched.append(resolved(path.newDocument, caller));
    }
    // Templates without "{self}" resolve to the same path for each caller: "users/ownerA/bills/b2"
    // comes up eleven times and is kept once.
    watched.removeDuplicates();
    return watched;
}

QString resolved(const QString& path, const Caller& caller)
{
    // Works on a copy because replace edits in place. An anonymous caller gets "nobody", since an
    // empty uid would leave an empty segment, as in "users//products/own1".
    QString text = path;
    return text.replace(QStringLiteral("{self}"), caller.uid.isEmpty() ? QStringLiteral("nobody") : caller.uid);
}

QString allowed(const QString& caller, const QString& path)
{
    // Rows: callers; columns in the order of paths().
    static const QHash<QString, QStringList> table{
        {"owner", {all, "", all, all, "gql", "", all, all}},
        {"another owner", {all, "", "", "", "", "", "", ""}},
        {"manager", {all, "", "gqlcu", all, "", "", "gqlcu", "gql"}},
        {"accountant", {all, "", "gql", "gql", "", "", "gql", "gql"}},
        {"cashier", {all, "", "gqlcu", "gql", "gl", "", "gqlcu", "gql"}},
        {"staff", {all, "", "", "gql", "", "", "", "gql"}},
        {"custom", {all, "", "gql", "gql", "", "", "gql", "gql"}},
        {"revoked member", {all, "", "", "", "", "", "", ""}},
        {"operator", {all, "", "", "", "", "gql", "", ""}},
        {"anonymous", {"", "", "", "", "", "", "", ""}},
        {"suspended store's owner", {"gql", "", "", "", "", "", "", ""}},
    };
    // Finds the path's position, then reads that cell: "bills" is column 2, which for "cashier"
    // holds "gqlcu", everything but delete. An unknown path runs past the last column and an
    // unknown caller has no row; both give an empty string, which reads as nothing allowed, so a
    // misspelt name looks like a denial.
    qsizetype column = 0;
    while (column < paths().size() && paths().at(column).name != path)
        ++column;
    return table.value(caller).value(column);
}

const Caller& callerNamed(const QString& name)
{
    for (const Caller& caller : callers()) {
        if (caller.name == name)
            return caller;
    }
    // qFatal ends the process, so no return follows; a misspelt name stops the test at once.
    qFatal("No caller %s", qPrintable(name));
}

const Path& pathNamed(const QString& name)
{
    for (const Path& path : paths()) {
        if (path.name == name)
            return path;
    }
    qFatal("No path %s", qPrintable(name));
}

void addRows()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("path");
    QTest::addColumn<char>("operation");
    QTest::addColumn<bool>("allowed");
    // Eleven callers, eight paths and six operations make 528 rows. Each is named after its three
    // parts, such as "cashier / bills / d", where the expected answer is false because "gqlcu" has
    // no "d".
    for (const Caller& caller : callers()) {
        for (const Path& path : paths()) {
            const QString letters = allowed(caller.name, path.name);
            for (const char operation : QByteArrayLiteral("gqlcud")) {
                const QByteArray name = (caller.name + " / " + path.name + " / " + operation).toUtf8();
                QTest::newRow(name.constData())
                    << caller.name << path.name << operation << letters.contains(QLatin1Char(operation));
            }
        }
    }
}

}  // namespace StoreRulesTable
