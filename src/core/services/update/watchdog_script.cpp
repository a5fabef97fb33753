/*
 * Holds the watchdog's shell text and builds its argument list. The two must change together,
 * because the script reads its arguments by position.
 */
#include "core/services/update/watchdog_script.h"

namespace WatchdogScript {

QString text()
{
    // With the default 2400 rounds of 3 seconds the script waits about 7200 seconds, two hours,
    // before it writes the flag. It compares the process name, so an id reused by another program
    // counts as ended.
    return QStringLiteral(
        "#!/bin/sh\n"
        "# Installs the staged update once the program has ended; gives up after the rounds.\n"
        "pid=$1\n"
        "interval=$2\n"
        "rounds=$3\n"
        "installer=$4\n"
        "package=$5\n"
        "marker=$6\n"
        "script=$7\n"
        "folder=$8\n"
        "counter=0\n"
        "\n"
        "while [ \"$counter\" -lt \"$rounds\" ]; do\n"
        "  if [ \"$(cat \"/proc/$pid/comm\" 2>/dev/null)\" != \"quelmohotels\" ]; then\n"
        "    # Process exited — wait a moment for file handles to release\n"
        "    sleep 2\n"
        "    \"$installer\" \"$package\" --very-silent --suppress-msgboxes --no-restart &\n"
        "    sleep 5\n"
        "    rm -f -- \"$marker\" \"$script\"\n"
        "    exit 0\n"
        "  fi\n"
        "  counter=$((counter + 1))\n"
        "  sleep \"$interval\"\n"
        "done\n"
        "\n"
        "# Watchdog timed out — the next start counts the failed attempt by this flag\n"
        "echo timeout > \"$folder/watchdog_timeout.flag\"\n"
        "sleep 5\n"
        "rm -f -- \"$script\"\n");
}

QStringList shellArguments(const Arguments& arguments)
{
    // The shell takes the first entry as $0, which puts the process id in $1. The script's path
    // comes again as $7 so that it can delete itself.
    return {arguments.script, QString::number(arguments.processId), QString::number(arguments.intervalSeconds),
            QString::number(arguments.rounds), arguments.installer, arguments.package, arguments.marker,
            arguments.script, arguments.updatesFolder};
}

}
