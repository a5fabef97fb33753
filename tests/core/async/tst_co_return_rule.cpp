// Pins the house rule on co_return: QCoro 0.8 moves out of a returned lvalue, so a coroutine
// returning a member empties it. If this test starts failing at the first check, QCoro has
// changed and the rule can be revisited.
#include "core/async/single_flight.h"
#include "support/task_probe.h"

#include <QTest>

namespace {
class Holder
{
public:
    QCoro::Task<QStringList> returnMember() { co_return m_items; }
    QCoro::Task<QStringList> returnCopy() { co_return QStringList(m_items); }

    QStringList m_items{"chai", "samosa"};
};
}

class TestCoReturnRule : public QObject
{
    Q_OBJECT
private slots:
    void returningAMemberEmptiesIt()
    {
        Holder holder;
        TaskProbe<QStringList> probe(holder.returnMember());
        QCOMPARE(probe.value(), (QStringList{"chai", "samosa"}));
        QVERIFY(holder.m_items.isEmpty());
    }

    void returningACopyKeepsIt()
    {
        Holder holder;
        TaskProbe<QStringList> first(holder.returnCopy());
        TaskProbe<QStringList> second(holder.returnCopy());
        QCOMPARE(second.value(), (QStringList{"chai", "samosa"}));
        QCOMPARE(holder.m_items, (QStringList{"chai", "samosa"}));
    }

    void sharedResultsAreCopiedToEveryWaiter()
    {
        Holder holder;
        SingleFlight<QStringList> flight;
        auto load = [&] { return holder.returnCopy(); };
        TaskProbe<QStringList> first(flight.run(load));
        TaskProbe<QStringList> second(flight.run(load));
        QCOMPARE(first.value(), (QStringList{"chai", "samosa"}));
        QCOMPARE(second.value(), (QStringList{"chai", "samosa"}));
    }
};

QTEST_GUILESS_MAIN(TestCoReturnRule)
#include "tst_co_return_rule.moc"
