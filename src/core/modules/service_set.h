#pragma once
#include <QObject>

#include <stdexcept>
#include <string>
#include <typeindex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

class QQmlEngine;

// The services providers and view-models ask for by their type. The composition root puts the
// core services in and each feature module its own; whoever asks names the service it uses and
// sees nothing else of the root. The services stay their owners'; the set only points at them.
class ServiceSet : public QObject
{
    Q_OBJECT
public:
    explicit ServiceSet(QObject* parent = nullptr) : QObject(parent) {}

    // Asked for as T or const T alike; a service put in as const is only handed out as const.
    template <typename T>
    void add(T& service)
    {
        m_services[std::type_index(typeid(T))] = const_cast<std::remove_const_t<T>*>(&service);
    }

    // The service, or nullptr when none was put in.
    template <typename T>
    T* find() const
    {
        const auto found = m_services.find(std::type_index(typeid(T)));
        return found == m_services.end() ? nullptr : static_cast<T*>(found->second);
    }

    // The service; std::logic_error naming the type when none was put in.
    template <typename T>
    T& get() const
    {
        if (T* service = find<T>())
            return *service;
        throw std::logic_error(std::string("No service of type ") + typeid(T).name() + " was provided.");
    }

    // The set the product's static-looking calls go to (ErrorLoggingService::logError, ...).
    // current() throws std::logic_error when there is none.
    static ServiceSet& current();
    static bool hasCurrent();
    // Pass nullptr to clear. A set that is destroyed stops being current.
    static void setCurrent(ServiceSet* services);

    // Makes the set reachable from everything the engine creates.
    void attachTo(QQmlEngine& engine);
    // The set of the engine that created `qmlObject` (or of `engine`); nullptr when none.
    static ServiceSet* of(const QObject* qmlObject);
    static ServiceSet* of(const QQmlEngine* engine);

    ~ServiceSet() override;

private:
    std::unordered_map<std::type_index, void*> m_services;
};
