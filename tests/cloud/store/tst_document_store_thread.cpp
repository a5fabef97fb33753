#include "store/document_store_thread.h"

#include "core/data/db/field_transform.h"
#include "core/data/db/database_error.h"
#include "core/data/db/values.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <type_traits>

namespace {

QVariant increment(qint64 amount)
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, QVariant::fromValue(amount)});
}

CommitRequest counted(int n, QString id = {})
{
    return {std::move(id),
            {WriteOperation::set(QStringLiteral("bills/b%1").arg(n), {{"n", qint64(n)}}, {}),
             WriteOperation::set("counters/billing", {{"count", increment(1)}}, SetOptions::merged())},
            {}};
}

QuerySpec collectionQuery(const QString& path)
{
    QuerySpec spec;
    spec.path = path;
    return spec;
}

// Runs the call and notes, in `answers`, its number once its answer is in, and on which thread;
// in `failures`, the kind of each failure.
template <typename T>
QCoro::Task<> noteAnswer(QCoro::Task<T> call, int n, QList<int>* answers, QList<QThread*>* threads,
                         std::type_identity_t<std::optional<T>>* value = nullptr,
                         QList<DatabaseError::Kind>* failures = nullptr)
{
    std::optional<T> answer;
    try {
        answer.emplace(co_await std::move(call));
    } catch (const DatabaseError& error) {
        if (failures)
            failures->append(error.kind());
    }
    answers->append(n);
    threads->append(QThread::currentThread());
    if (value)
        *value = std::move(answer);
}

}  // namespace

class TestDocumentStoreThread : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    QTemporaryDir m_dir;
    std::unique_ptr<DocumentStoreThread> m_store;

    QString filePath() const { return m_dir.filePath(QStringLiteral("store.sqlite")); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_store = std::make_unique<DocumentStoreThread>(filePath(), m_clock);
    }

    void cleanup()
    {
        m_store.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(filePath() + QLatin1String(suffix));
    }

    // Calls made one after another without waiting apply in that order, reads included, and
    // every answer comes back on the calling thread, in the same order.
    void callsApplyAndAnswerInOrderOnTheCallingThread()
    {
        QList<int> answers;
        QList<QThread*> threads;
        QList<std::optional<CommitResult>> results(20);
        std::optional<QList<StoredDocument>> bills;
        for (int n = 0; n < 10; ++n)
            noteAnswer(m_store->commit(counted(n)), n, &answers, &threads, &results[n]);
        noteAnswer(m_store->runQuery(collectionQuery("bills")), 10, &answers, &threads, &bills);
        for (int n = 11; n < 20; ++n)
            noteAnswer(m_store->commit(counted(n)), n, &answers, &threads, &results[n]);
        QVERIFY(answers.isEmpty());   // nothing answers inside the call
        QTRY_COMPARE(answers.size(), 20);

        QList<int> inOrder;
        for (int n = 0; n < 20; ++n)
            inOrder.append(n);
        QCOMPARE(answers, inOrder);
        for (QThread* thread : threads)
            QCOMPARE(thread, QThread::currentThread());
        for (int n = 1; n < 20; ++n) {
            if (n == 10 || n == 11)
                continue;
            QVERIFY(results.at(n) && results.at(n - 1));
            QVERIFY(results.at(n)->sequence > results.at(n - 1)->sequence);
        }
        QVERIFY(bills);
        QCOMPARE(bills->size(), 10);   // the read saw exactly the commits made before it
        const std::optional<StoredDocument> counter = awaitTask(m_store->getDocument("counters/billing"));
        QVERIFY(counter);
        QCOMPARE(Values::toText(counter->data.value("count")), QStringLiteral("19"));
    }

    // The changes of a commit reach the listeners on the calling thread, before its answer.
    void changesArriveBeforeTheAnswer()
    {
        QStringList events;
        QThread* listenerThread = nullptr;
        const quint64 id = m_store->addChangeListener([&](const QList<StoreChange>& changes) {
            listenerThread = QThread::currentThread();
            for (const StoreChange& change : changes)
                events.append(QStringLiteral("change ") + change.path);
        });
        const CommitResult result = awaitTask([&]() -> QCoro::Task<CommitResult> {
            const CommitResult answer = co_await m_store->commit(counted(1));
            events.append(QStringLiteral("answer"));
            co_return answer;
        }());
        QCOMPARE(events, (QStringList{"change bills/b1", "change counters/billing", "answer"}));
        QCOMPARE(listenerThread, QThread::currentThread());
        QVERIFY(!result.alreadyApplied);

        m_store->removeChangeListener(id);
        events.clear();
        awaitTask(m_store->commit(counted(2)));
        QVERIFY(events.isEmpty());
    }

    // A refused commit fails its caller with the store's error, changes nothing, and the calls
    // behind it go on; a commit sent again under its id is answered, not applied again.
    void refusalsAndRepeatsAnswerAsTheStoreDoes()
    {
        QList<int> answers;
        QList<QThread*> threads;
        std::optional<CommitResult> first;
        std::optional<CommitResult> repeat;
        noteAnswer(m_store->commit(counted(1, "w1")), 1, &answers, &threads, &first);
        std::optional<DatabaseError> refusal;
        [](QCoro::Task<CommitResult> call, std::optional<DatabaseError>* error) -> QCoro::Task<> {
            try {
                co_await std::move(call);
            } catch (const DatabaseError& failure) {
                *error = failure;
            }
        }(m_store->commit({{}, {WriteOperation::update("bills/missing", {{"n", qint64(0)}})}, {}}), &refusal);
        noteAnswer(m_store->commit(counted(1, "w1")), 2, &answers, &threads, &repeat);
        QTRY_COMPARE(answers.size(), 2);

        QVERIFY(refusal);
        QCOMPARE(refusal->kind(), DatabaseError::Kind::NotFound);
        QVERIFY(first && repeat);
        QVERIFY(repeat->alreadyApplied);
        QCOMPARE(repeat->sequence, first->sequence);
        QVERIFY(!awaitTask(m_store->getDocument("bills/missing")));
        const std::optional<StoredDocument> counter = awaitTask(m_store->getDocument("counters/billing"));
        QVERIFY(counter);
        QCOMPARE(Values::toText(counter->data.value("count")), QStringLiteral("1"));
        QCOMPARE(awaitTask(m_store->count(collectionQuery("bills"))), qint64(1));
    }

    // Closing with calls still queued lets the running one finish, fails every call not answered
    // yet as unavailable on its caller's thread before it returns, and keeps what was committed
    // whole.
    void closingKeepsWhatWasCommitted()
    {
        QList<int> answers;
        QList<QThread*> threads;
        QList<DatabaseError::Kind> failures;
        for (int n = 0; n < 50; ++n)
            noteAnswer(m_store->commit(counted(n)), n, &answers, &threads, nullptr, &failures);
        m_store.reset();
        QCOMPARE(answers.size(), 50);
        QCOMPARE(failures, QList<DatabaseError::Kind>(50, DatabaseError::Kind::Unavailable));
        QCOMPARE(threads, QList<QThread*>(50, QThread::currentThread()));
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 50);

        m_store = std::make_unique<DocumentStoreThread>(filePath(), m_clock);
        const QList<StoredDocument> bills = awaitTask(m_store->runQuery(collectionQuery("bills")));
        const std::optional<StoredDocument> counter = awaitTask(m_store->getDocument("counters/billing"));
        // Whatever was applied was applied whole: the counter matches the bills.
        QCOMPARE(Values::toText(counter ? counter->data.value("count") : QVariant(qint64(0))),
                 QString::number(bills.size()));
    }

    // A thread closed to the store fails what it awaits there and then, and every later call of
    // it at once, while the store goes on answering other threads; a call another thread
    // awaits when the store goes fails on that thread.
    void waitersFailOnTheirOwnThreadWhenTheirCallsClose()
    {
        QThread worker;
        worker.start();
        QObject there;
        there.moveToThread(&worker);
        QList<int> answers;
        QList<QThread*> threads;
        QList<DatabaseError::Kind> failures;
        QMetaObject::invokeMethod(
            &there,
            [&] {
                noteAnswer(m_store->commit(counted(1)), 1, &answers, &threads, nullptr, &failures);
                m_store->closeCallsHere();
                noteAnswer(m_store->getDocument("bills/b1"), 2, &answers, &threads, nullptr, &failures);
            },
            Qt::BlockingQueuedConnection);
        QCOMPARE(answers, (QList<int>{1, 2}));
        QCOMPARE(failures, QList<DatabaseError::Kind>(2, DatabaseError::Kind::Unavailable));
        QCOMPARE(threads, QList<QThread*>(2, &worker));
        QVERIFY(awaitTask(m_store->getDocument("bills/b1")));

        QThread other;
        other.start();
        QObject away;
        away.moveToThread(&other);
        std::atomic<bool> failed = false;
        QThread* failedOn = nullptr;
        // The other thread's loop is held from its call until the store has gone, so that the
        // call is still unanswered there.
        QSemaphore called;
        QSemaphore gone;
        QMetaObject::invokeMethod(&away, [&] {
            [](QCoro::Task<qint64> call, std::atomic<bool>* failed, QThread** on) -> QCoro::Task<> {
                try {
                    co_await std::move(call);
                } catch (const DatabaseError& error) {
                    *on = QThread::currentThread();
                    *failed = error.kind() == DatabaseError::Kind::Unavailable;
                }
            }(m_store->count(collectionQuery("bills")), &failed, &failedOn);
            called.release();
            gone.acquire();
        });
        called.acquire();
        m_store.reset();
        gone.release();
        QTRY_VERIFY(failed);
        QCOMPARE(failedOn, &other);
        for (QThread* thread : {&worker, &other}) {
            thread->quit();
            thread->wait();
        }
    }
};

QTEST_GUILESS_MAIN(TestDocumentStoreThread)
#include "tst_document_store_thread.moc"
