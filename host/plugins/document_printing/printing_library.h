#pragma once
#include "core/platform/print_dialog.h"
#include "core/platform/system_printing.h"

// The entry points of the printing library (CUPS, Qt's print dialog and PDF reader), which the
// host opens at the first print and finds these in by name. Each call makes a new object that
// the caller owns.
extern "C" {
SystemPrinting* quelmohotels_create_system_printing();
PrintDialog* quelmohotels_create_print_dialog();
}
