#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

// Raised when the logic asks for a platform service the host (or a test) never registered.
class MissingPlatformPlugin : public std::runtime_error
{
public:
    explicit MissingPlatformPlugin(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// A platform plugin that so far only holds its place in the registry; its feature fills it in.
class PlatformPlugin : public QObject
{
    Q_OBJECT
public:
    explicit PlatformPlugin(const QString& name, QObject* parent = nullptr)
        : QObject(parent) { setObjectName(name); }
};

// The platform services by name. The host registers its implementations at start, in a fixed
// order; tests register fakes. The registry owns what is registered.
class PlatformRegistry
{
public:
    PlatformRegistry() = default;
    PlatformRegistry(const PlatformRegistry&) = delete;
    PlatformRegistry& operator=(const PlatformRegistry&) = delete;

    // Registering a name twice replaces the earlier implementation and keeps its place.
    void registerPlugin(const QString& name, std::unique_ptr<QObject> plugin);

    QStringList names() const;
    bool contains(const QString& name) const;

    // Throws MissingPlatformPlugin naming the plugin when none is registered under the name.
    QObject* plugin(const QString& name) const;

    // Throws MissingPlatformPlugin when the plugin is missing or does not offer T.
    template <typename T>
    T* get(const QString& name) const
    {
        T* typed = qobject_cast<T*>(plugin(name));
        if (!typed)
            throw MissingPlatformPlugin(
                QStringLiteral("Platform plugin \"%1\" does not provide %2")
                    .arg(name, QString::fromLatin1(T::staticMetaObject.className())));
        return typed;
    }

    // The plugin as a T, or nullptr when none is registered under the name or it does not offer T.
    template <typename T>
    T* find(const QString& name) const
    {
        return qobject_cast<T*>(registered(name));
    }

    // Platform services the logic asks for by interface rather than by plugin name (the
    // key-value store, ...). They are not plugins: names() does not list them. Providing an
    // interface twice replaces the earlier implementation.
    template <typename Interface>
    void provide(std::unique_ptr<Interface> implementation)
    {
        provideService(Interface::staticMetaObject.className(), std::move(implementation));
    }

    // Throws MissingPlatformPlugin naming the interface when nothing provides it.
    template <typename Interface>
    Interface* service() const
    {
        return static_cast<Interface*>(serviceOf(Interface::staticMetaObject.className()));
    }

    // The service, or nullptr when nothing provides it.
    template <typename Interface>
    Interface* findService() const
    {
        return static_cast<Interface*>(providedService(Interface::staticMetaObject.className()));
    }

private:
    QObject* registered(const QString& name) const;
    void provideService(const char* interfaceName, std::unique_ptr<QObject> implementation);
    QObject* serviceOf(const char* interfaceName) const;
    QObject* providedService(const char* interfaceName) const;

    struct Entry
    {
        QString name;
        std::unique_ptr<QObject> plugin;
    };
    static void put(std::vector<Entry>& entries, const QString& name, std::unique_ptr<QObject> object);

    std::vector<Entry> m_entries;
    std::vector<Entry> m_services;
};
