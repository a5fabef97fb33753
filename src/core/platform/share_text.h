#pragma once
#include <QCoroTask>
#include <QString>

class Clipboard;
class ShareSheet;

// How a text went out: through the share sheet, or onto the clipboard for the user to paste.
enum class TextShareOutcome { shared, copied };

inline const QString copiedToClipboardText = QStringLiteral("Copied to clipboard");

// Every text share of the program: through the system share sheet where the system has one,
// else onto the clipboard, after which the caller says copiedToClipboardText. Throws when there
// is neither, and with the sheet's own failure.
QCoro::Task<TextShareOutcome> shareTextOrCopy(ShareSheet* sheet, Clipboard* clipboard, QString text);
