/*
 * Forwards printing calls to objects made inside a shared library that is opened at the first of
 * them, so a run that never prints never loads it. Both classes go through create(), which finds a
 * factory by name in the handle openLibrary() keeps, and each holds on to the object it gets.
 * Opening happens inside the coroutine bodies, so a missing library reaches the awaiting caller as
 * std::runtime_error.
 */
#include "deferred_printing.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace {

constexpr auto libraryName = "libquelmohotels_printing.so";

// Opened from the program's own code, so the program's run path finds it beside the logic.
void* openLibrary()
{
    // dlerror() tells why only once: every later call gives the first call's reason.
    static std::string failure;
    // The static is initialised once, so a failed open is kept as null and not retried. The handle
    // is never closed: the objects' code and virtual tables live in the library.
    static void* const handle = [] {
        void* opened = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            const char* reason = dlerror();
            failure = reason ? reason : "no reason given";
        }
        return opened;
    }();
    if (!handle)
        throw std::runtime_error("The printing library cannot be opened: " + failure);
    return handle;
}

template <typename T>
std::unique_ptr<T> create(const char* entry)
{
    using Factory = T* (*)();
    // The cast is unchecked: T must be the very type the named entry returns.
    auto factory = reinterpret_cast<Factory>(dlsym(openLibrary(), entry));
    if (!factory)
        throw std::runtime_error(std::string("The printing library lacks ") + entry);
    return std::unique_ptr<T>(factory());
}

}

SystemPrinting& DeferredSystemPrinting::loaded()
{
    // A throw leaves m_printing null, so the next call looks the entry up again.
    if (!m_printing)
        m_printing = create<SystemPrinting>("quelmohotels_create_system_printing");
    return *m_printing;
}

QCoro::Task<QList<SystemPrinter>> DeferredSystemPrinting::printers()
{
    co_return co_await loaded().printers();
}

QCoro::Task<SystemPrintResult> DeferredSystemPrinting::printRaw(QString queueName, QByteArray bytes,
                                                                QString documentName,
                                                                PrintJobHandle control)
{
    co_return co_await loaded().printRaw(std::move(queueName), std::move(bytes),
                                         std::move(documentName), std::move(control));
}

QCoro::Task<SystemPrintResult> DeferredSystemPrinting::printPdf(QString printerUrl, QByteArray pdf,
                                                                QString jobName, QPageSize media,
                                                                PrintJobHandle control)
{
    co_return co_await loaded().printPdf(std::move(printerUrl), std::move(pdf), std::move(jobName),
                                         std::move(media), std::move(control));
}

QCoro::Task<> DeferredPrintDialog::layoutPdf(QByteArray pdf, QString documentName)
{
    if (!m_dialog)
        m_dialog = create<PrintDialog>("quelmohotels_create_print_dialog");
    co_await m_dialog->layoutPdf(std::move(pdf), std::move(documentName));
}
