/*
 * Builds the real printing objects behind unmangled names that dlsym() can look up.
 */
#include "printing_library.h"

#include "cups_printing.h"
#include "system_print_dialog.h"

extern "C" {

SystemPrinting* quelmohotels_create_system_printing()
{
    return new CupsPrinting;
}

PrintDialog* quelmohotels_create_print_dialog()
{
    return new SystemPrintDialog;
}

}
