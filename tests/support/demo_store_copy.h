#pragma once
#include "core/data/db/timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

class RemoteStore;

// The demo restaurant made a live store: its profile, its owner's member record, its catalogue
// and its coupons, as the demo seed builds them at `now`, moved under "users/<ownerUid>" and
// owned by that account.
namespace DemoStoreCopy {

// Writes them to the store of record in one commit; answers how many documents it wrote.
QCoro::Task<int> copyInto(RemoteStore& store, QString ownerUid, Timestamp now);

// The demo owner's printer settings (automatic printing, bill size, receipt footer) as the
// device's printer keys.
QVariantMap printerSettings(Timestamp now);

}
