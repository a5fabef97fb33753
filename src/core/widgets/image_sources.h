#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where an image named by a record comes from: "assets/..." is a file of the program's data
// folder, "http..." the network, anything else a local file.
class ImageSources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Kind { None, Asset, Network, LocalFile };
    Q_ENUM(Kind)

    using QObject::QObject;

    // What a web-safe image can show: an asset or a network address.
    Q_INVOKABLE static bool supports(const QString& source);
    Q_INVOKABLE static Kind kindOf(const QString& source);
    // The address to load: the network address as it is, an asset's or a local file that
    // exists; empty when there is nothing to load.
    Q_INVOKABLE static QUrl urlFor(const QString& source);
    // The default restaurant logo.
    Q_INVOKABLE static QUrl defaultLogo();
    // The folder the logic library was loaded from, which holds "assets/".
    static QString dataFolder();
};
