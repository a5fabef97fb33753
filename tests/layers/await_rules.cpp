/*
 * Finds each `co_await` that sits inside a larger expression, by scanning text rather than parsing
 * C++. The source is first blanked of comments and literals at unchanged length, so a position
 * found in the blanked text also holds in the original. From each await the helpers then walk
 * outwards and to both sides, counting brackets to tell what belongs to the same expression. The
 * folder-wide function runs this over the tree and puts the path before each finding.
 */
#include "await_rules.h"
#include "source_files.h"

#include <QRegularExpression>

namespace {

// The text with comments and the insides of string and character literals blanked out, so
// positions and line numbers stay as they were.
QString codeOnly(const QString& text)
{
    QString code = text;
    const qsizetype size = code.size();
    qsizetype i = 0;
    auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            // Newlines survive blanking, since line numbers are later counted from them.
            if (code.at(k) != u'\n')
                code[k] = u' ';
        }
    };
    while (i < size) {
        const QChar c = code.at(i);
        if (code.mid(i, 2) == QLatin1String("//")) {
            qsizetype end = code.indexOf(u'\n', i);
            // A comment on the last line may have no newline after it; it then runs to the end of
            // the text.
            end = end < 0 ? size : end;
            blank(i, end);
            i = end;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? size : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'"' || (c == u'\'' && (i == 0 || !code.at(i - 1).isLetterOrNumber()))) {
            // A single quote right after a digit, as in 1'000, separates digits and opens no
            // literal, so the condition above passes it by.
            qsizetype end = i + 1;
            while (end < size && code.at(end) != c) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                if (code.at(end) == u'\\')
                    ++end;
                ++end;
            }
            // Only the inside is blanked and the quotes stay. The bound matters when a backslash
            // ends the text, which carries `end` past it.
            blank(i + 1, std::min(end, size));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}

bool isOpening(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
bool isClosing(QChar c) { return c == u')' || c == u']' || c == u'}'; }

// The keyword of a condition whose parentheses hold `at`, walking outwards to the statement's
// start; empty when none does.
QString enclosingCondition(const QString& code, qsizetype at)
{
    static const QRegularExpression keyword(QStringLiteral(R"re(\b(if|while|for|switch)\s*$)re"));
    // Counts brackets that closed to the right of the scan. An opening one met at depth 0
    // therefore has no partner before `at` and must enclose it.
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (c == u')' || c == u']') {
            ++depth;
        } else if (c == u'(' || c == u'[') {
            if (depth > 0) {
                --depth;
            } else if (c == u'(') {
                // The text left of the parenthesis must end in the keyword. In `if ((co_await t))`
                // the inner parenthesis has none before it, so the walk goes on to the outer one
                // and returns "if".
                const QRegularExpressionMatch match = keyword.match(code.left(i));
                if (match.hasMatch())
                    return match.captured(1);
            }
        } else if (depth == 0 && (c == u';' || c == u'{' || c == u'}')) {
            break;
        }
    }
    return QString();
}

// Whether a `?` of the same statement comes before `at`, so a `:` there is a conditional's.
bool afterQuestionMark(const QString& code, qsizetype at)
{
    // Tells the colon in `a ? b : co_await t` from the one in `case 1: co_await t`. Bracketed
    // parts are skipped by depth, and leaving the enclosing bracket or reaching a semicolon ends
    // the search.
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (isClosing(c))
            ++depth;
        else if (isOpening(c) && depth-- == 0)
            return false;
        else if (depth == 0 && c == u';')
            return false;
        else if (depth == 0 && c == u'?')
            return true;
    }
    return false;
}

const QStringList& binaryOperators()
{
    static const QStringList operators{QStringLiteral("&&"), QStringLiteral("||"), QStringLiteral("=="),
                                       QStringLiteral("!="), QStringLiteral("<="), QStringLiteral(">=")};
    return operators;
}

// The operator the `co_await` at `at` is an operand of, looking before it; empty for none.
QString operatorBefore(const QString& code, qsizetype at)
{
    // Opening parentheses are skipped with the spaces, so `!(co_await t)` still finds the `!`. In
    // `f(co_await t)` the scan stops at the `f`, which is no operator.
    qsizetype k = at - 1;
    while (k >= 0 && (code.at(k).isSpace() || code.at(k) == u'('))
        --k;
    if (k < 0)
        return QString();
    // The two characters ending at k: for `a && co_await t`, k stands on the second `&` and this
    // gives "&&".
    const QString two = k > 0 ? code.mid(k - 1, 2) : QString();
    if (binaryOperators().contains(two))
        return two;
    const QChar c = code.at(k);
    if (c == u'!' || c == u'?')
        return QString(c);
    // A scope `::` also ends in a colon and must not be taken for a conditional's.
    if (c == u':' && two != QLatin1String("::") && afterQuestionMark(code, k))
        return QStringLiteral("?:");
    return QString();
}

// The operator that goes on with the awaited value after `co_await` ends at `from`, up to the
// end of its statement or argument; empty for none.
QString operatorAfter(const QString& code, qsizetype from)
{
    // The scan first passes over the awaited expression itself, whose call brackets raise the
    // depth. In `co_await f(a && b) == 2` the `&&` lies at depth 1 and is ignored, and `==` at
    // depth 0 is returned.
    int depth = 0;
    for (qsizetype j = from; j < code.size(); ++j) {
        const QChar c = code.at(j);
        if (isOpening(c)) {
            ++depth;
        } else if (isClosing(c)) {
            // A closing bracket at depth 0 belongs to whatever surrounds the await, such as the
            // call in `g(co_await t)`, and ends the search.
            if (depth-- == 0)
                return QString();
        } else if (depth == 0) {
            if (c == u';' || c == u',')
                return QString();
            if (c == u'?')
                return QStringLiteral("?:");
            const QString two = code.mid(j, 2);
            if (binaryOperators().contains(two))
                return two;
        }
    }
    return QString();
}

}  // namespace

QStringList awaitsInsideExpressions(const QString& text)
{
    static const QRegularExpression await(QStringLiteral(R"re(\bco_await\b)re"));
    const QString code = codeOnly(text);
    // Split from the original text, so a report shows the line with its comments and literals.
    const QStringList lines = text.split(u'\n');
    QStringList found;
    for (QRegularExpressionMatchIterator it = await.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype at = match.capturedStart();
        // The first match wins, from condition to operator before to operator after, so an await
        // is reported at most once.
        QString holder;
        if (const QString keyword = enclosingCondition(code, at); !keyword.isEmpty())
            holder = QStringLiteral("the condition of %1").arg(keyword);
        else if (const QString before = operatorBefore(code, at); !before.isEmpty())
            holder = QStringLiteral("an operand of %1").arg(before);
        else if (const QString after = operatorAfter(code, match.capturedEnd()); !after.isEmpty())
            holder = QStringLiteral("an operand of %1").arg(after);
        if (holder.isEmpty())
            continue;
        const qsizetype line = code.left(at).count(u'\n');
        found.append(QStringLiteral("%1: in %2: %3").arg(line + 1).arg(holder, lines.value(line).trimmed()));
    }
    return found;
}

QStringList awaitsInsideExpressionsUnder(const QString& root)
{
    const QStringList folders{QStringLiteral("src"), QStringLiteral("cloud"), QStringLiteral("host"), QStringLiteral("tests"),
                              QStringLiteral("bench")};
    QStringList found;
    for (const SourceFile& file : sourceFiles(root, folders, {QStringLiteral("*.h"), QStringLiteral("*.cpp")})) {
        for (const QString& site : awaitsInsideExpressions(file.text))
            found.append(file.path + u':' + site);
    }
    found.sort();
    return found;

}
