#pragma once
#include "server/local_cloud.h"

#include "core/data/db/timestamp.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// The operator console's world in a local cloud's data folder: the deployment's operator (the
// primary owner), an operator on the stored list, a store user, all three with verified
// addresses and the same password, and 60 store accounts registered a day apart, newest first
// (three of one owner's e-mail and two of another, every seventh never active, "store_05"
// suspended, "store_08" named "<b>Bold</b> Biryani", the oldest "Zafrani Darbar").
namespace OperatorFixture {

inline const QString deploymentOperator = QStringLiteral("owner@quelmo.example");
inline const QString storedOperator = QStringLiteral("ops@quelmo.example");
inline const QString storeUser = QStringLiteral("cook@quelmo.example");
// Verified, on no list: the one the primary owner adds.
inline const QString newcomer = QStringLiteral("newcomer@quelmo.example");
inline const QString password = QStringLiteral("secret-1");
inline const QString verifyFunction = QStringLiteral("fixtureVerifyEmail");
constexpr int storeAccountCount = 60;

// A local cloud's options on the folder with the fixture's deployment operator.
LocalCloud::Options options(const QString& folder);
// Registers the function that marks an address verified ("uid"); before start().
void prepare(LocalCloud& cloud);
// Fills the running cloud: the accounts, the stored list and the store accounts placed
// around `now`. Gives the uids of the four accounts, in the order above.
QStringList fill(LocalCloud& cloud, Timestamp now);
// Fills the folder through a cloud started and stopped here (on a port of its own, kept there).
void fillFolder(const QString& folder, Timestamp now);

// The store account documents, by path.
QList<std::pair<QString, QVariantMap>> storeAccounts(Timestamp now);
QString storeId(int number);

}
