#pragma once
#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <functional>

// The desktop self-updater as the rest of the app calls it: look for a newer release, then
// download, verify and stage it for the next start.
class Updater : public QObject
{
    Q_OBJECT
public:
    struct Check
    {
        bool updateAvailable = false;
        QVariantMap manifest;
    };

    explicit Updater(QObject* parent = nullptr) : QObject(parent) {}

    virtual QCoro::Task<Check> checkForUpdate() = 0;
    // True once the new installer is staged; `progress` gets fractions from 0 to 1.
    virtual QCoro::Task<bool> downloadAndInstall(QVariantMap manifest, std::function<void(double)> progress) = 0;
};
