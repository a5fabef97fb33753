#pragma once
#include <QObject>
#include <memory>

class DatabaseEngine;

// The cloud database client the host runs ("cloud_database"): the engine of the database API
// over the store of record, for the composition root to hand to the data layer.
class CloudDatabaseSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The client, opened on first use; none when this installation has no store of record the
    // host can reach. Throws a DatabaseError naming the reason when the client cannot be opened;
    // a later call tries again.
    virtual std::shared_ptr<DatabaseEngine> database() = 0;
};
