#pragma once
#include <QString>
#include <QStringList>

// The installer the self-updater's watchdog and the start run: it verifies the package again
// just before unpacking it (the package waited in a user-writable folder since its check),
// unpacks it beside the program's folder, refusing any entry that would land outside it, and
// swaps the folders by renames, so a failed install leaves the old program whole.
namespace UpdateInstaller {

enum Result { installed = 0, usage = 1, refused = 2, busy = 3, stillRunning = 4, failed = 5 };

struct Options
{
    QString package;
    QString programFolder;     // the folder holding "quelmohotels" and data/
    QString publicKey;         // base64 Ed25519
    bool closeApplications = false;
    bool restartApplications = false;
    int waitForExitMs = 30000;
};

// The package path and the switches as the program's command line gives them; false when
// there is no package path or a switch is unknown.
bool parse(const QStringList& arguments, Options& options);

// The program named "quelmohotels" in the folder is running as some process.
bool programRunning(const QString& programFolder);

// Unpacks the archive part of a package (every byte before its signature) into `target`,
// which must exist. False, with the reason, for an absolute path, a ".." part, a link that
// leads out of `target` or an entry of another kind; what was unpacked then stays for the
// caller to remove.
bool unpack(const QString& package, const QString& target, QString* reason);

Result install(const Options& options);

}
