// No coroutine of the tree awaits inside a condition or an operator's operand, the form g++ 12
// resumes into a freed frame; and the check tells those forms from the sound ones.
#include "await_rules.h"
#include "support/test_paths.h"

#include <QTest>

// Two tests share one check: a table of short snippets pins down what it refuses, then the same
// check runs over the whole source tree. Qt Test calls the _data slot first and runs the slot of
// the same name once for each row.
class TestAwaitRules : public QObject
{
    Q_OBJECT

private slots:
    void theCheckTellsTheForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");

        // The rows down to the conditional's branches must be refused: the await sits in a
        // condition or is an operand of a larger expression.
        QTest::newRow("an if's condition") << "    if (co_await t)\n        co_return;" << true;
        QTest::newRow("a negated condition") << "    if (!co_await t)" << true;
        QTest::newRow("a parenthesised negation") << "    if (!(co_await store.getDocument(path)))" << true;
        QTest::newRow("a while's condition") << "    while (co_await next())" << true;
        QTest::newRow("a range for's range") << "    for (const Row& row : co_await rows())" << true;
        QTest::newRow("a switch's subject") << "    switch (co_await kind()) {" << true;
        QTest::newRow("a declaration in a condition") << "    if (std::optional<Bill> bill = co_await find(id))" << true;
        QTest::newRow("a member of the awaited value") << "    if ((co_await ref.get()).exists())" << true;
        // The condition opens on one line and awaits on the next, so looking at single lines would
        // miss it.
        QTest::newRow("a condition over two lines")
            << "    if (const std::optional<Doc> one =\n            co_await store.getDocument(path))" << true;
        QTest::newRow("a comparison") << "    if (co_await t == 2)" << true;
        // No if or while is near; the comparison alone is enough to refuse it.
        QTest::newRow("a comparison outside a condition") << "    const bool same = co_await t != Outcome::copied;" << true;
        QTest::newRow("after &&") << "    co_return printed(printing && co_await printing->print());" << true;
        QTest::newRow("before ||") << "    const bool any = co_await first() || other;" << true;
        QTest::newRow("a conditional's branch") << "    co_return host ? co_await host->launch(url) : false;" << true;
        QTest::newRow("a conditional's other branch") << "    co_return host ? false : co_await host->launch(url);" << true;
        // From here on the forms are sound. This one is the cure for a refused condition: the
        // result lands in a local, and the if on the next line tests only that.
        QTest::newRow("into a local") << "    const bool ok = co_await t;\n    if (!ok)\n        co_return;" << false;
        QTest::newRow("an assignment") << "    sent = co_await printing->usb().printTestPage(queue, settings);" << false;
        QTest::newRow("a statement of its own") << "    co_await m_store.commit(request);" << false;
        QTest::newRow("returned") << "    co_return co_await lookup(id, body, method == \"POST\");" << false;
        // The == and && stand inside the call's parentheses, so they belong to its arguments and
        // not to the await.
        QTest::newRow("a comparison inside its arguments") << "    const Reply r = co_await call(a == b, c && d);" << false;
        // The colon of a case label must not be taken for that of a conditional.
        QTest::newRow("a case label") << "    case Kind::demo:\n        co_await m_links.invite(who);" << false;
        // The condition closes before the await, which is a plain statement in the body.
        QTest::newRow("a body after its condition") << "    if (ready) {\n        co_await flush();\n    }" << false;
        QTest::newRow("a comment") << "    // if (co_await t) would resume a freed frame" << false;
        // The comment spans two lines and a sound await follows it on the second.
        QTest::newRow("a block comment") << "    /* while (co_await next())\n */ co_await flush();" << false;
        QTest::newRow("a string") << "    log(\"if (co_await t)\");" << false;
    }

    void theCheckTellsTheForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        const QStringList found = awaitsInsideExpressions(text);
        // Passes when something was found exactly where the row says refused. On a failure the
        // message lists the findings, and is blank if there were none.
        QVERIFY2(found.isEmpty() != refused, qPrintable(found.join(u'\n')));
    }

    void noCoroutineAwaitsInsideAnExpression()
    {
        const QStringList found = awaitsInsideExpressionsUnder(testPath(SOURCE_ROOT));
        QVERIFY2(found.isEmpty(),
                 qPrintable("await into a local first; g++ 12 resumes these into a freed frame:\n" + found.join(u'\n')));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAwaitRules)
#include "tst_await_rules.moc"
