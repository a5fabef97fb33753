/*
 * Decodes the process arguments strictly as UTF-8 and recognises a sign-in hand-off among them.
 */
#include "command_line.h"

#include <QStringDecoder>

namespace CommandLine {

QStringList arguments(int argc, char* argv[])
{
    QStringList result;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens on the conversion to QString, so hasError() means something only after
        // this line.
        QString text = decoder(QByteArrayView(argv[i]));
        result << (decoder.hasError() ? QString() : text);
    }
    return result;
}

bool isSignInHandOff(const QStringList& arguments)
{
    return arguments.size() == 1 && arguments.first() == QLatin1String(signInCompletionUrl);
}

}
