/*
 * Wires an app context to the struct's own fakes, which are declared before the context and so
 * exist when its parts point at them; a given spooler must outlive it.
 */
#include "support/printing_test_context.h"

#include "app/app_context_parts.h"
#include "core/services/printing/printing_services.h"

#include <QCoroTask>

PrintingTestContext::PrintingTestContext(QVariantMap stored, SystemPrinting* spooler, bool open)
    : store(std::move(stored)),
      context([&] {
          AppContext::Parts parts{clock, store, {}, nullptr, {spooler ? spooler : &system, &bluetooth, &sunmi}};
          parts.sharing = {&urls, &shareSheet, &printDialog};
          return parts;
      }())
{
    if (open)
        QCoro::waitFor(context.printerStorage().initialize());
}
