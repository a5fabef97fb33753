#pragma once
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Where a page asks for a dialog that outlives it (a bill's completion after its page closes):
// the shell makes the component on the window's overlay in its own context, so the dialog's
// buttons and keys keep working once the page that asked has gone.
class ShellOverlay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell's overlay is a service of the app.")
public:
    explicit ShellOverlay(QObject* parent = nullptr) : QObject(parent) {}

    // `component`: a QML file's URL; `properties`: its initial properties.
    Q_INVOKABLE void show(const QUrl& component, const QVariantMap& properties = {});

signals:
    void requested(const QUrl& component, const QVariantMap& properties);
};
