/*
 * Chooses one route for a text: a null sheet counts as no sheet, and once a sheet is tried its
 * failure reaches the caller without falling back to the clipboard.
 */
#include "core/platform/share_text.h"

#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"

#include <stdexcept>

QCoro::Task<TextShareOutcome> shareTextOrCopy(ShareSheet* sheet, Clipboard* clipboard, QString text)
{
    if (sheet && sheet->hasSheet()) {
        co_await sheet->shareText(std::move(text));
        co_return TextShareOutcome::shared;
    }
    if (!clipboard)
        throw std::runtime_error("This system has no share sheet and no clipboard");
    clipboard->setText(text);
    co_return TextShareOutcome::copied;
}
