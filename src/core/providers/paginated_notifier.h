#pragma once
#include "core/data/db/snapshots.h"
#include "core/providers/provider.h"
#include "core/utils/error_text.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

// One list loaded a page at a time: what is loaded, whether the first or a further page is
// loading, whether more may follow, and the text of the last failed load.
template <typename T>
struct PaginatedState
{
    QList<T> items;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMore = true;
    std::optional<QString> error;

    // Keeps isLoading; a copy without an error clears it.
    PaginatedState copyWith(QList<T> newItems, bool newHasMore, bool newIsLoadingMore,
                            std::optional<QString> newError = std::nullopt) const
    {
        return {std::move(newItems), isLoading, newIsLoadingMore, newHasMore, std::move(newError)};
    }

    friend bool operator==(const PaginatedState&, const PaginatedState&) = default;
};

// Pages of a list through `fetchPage` (page size and the last document of the previous page
// in, the page and its last document out). A subclass gives the fetch in setup(); the first
// page loads when the provider is built, and again on each rebuild (a refresh, a store or demo
// change), whose older loads are then dropped.
template <typename T>
class PaginatedNotifier : public Provider<PaginatedState<T>>
{
public:
    using Page = std::pair<QList<T>, std::optional<DocumentSnapshot>>;
    using FetchPage = std::function<QCoro::Task<Page>(int pageSize, std::optional<DocumentSnapshot> startAfter)>;

    int pageSize() const { return m_pageSize; }

    void loadInitial()
    {
        if (this->value().isLoading)
            return;
        const quint64 run = ++m_run;
        m_cursor.reset();
        this->setValue({{}, true, false, true, std::nullopt});
        startInitial(run);
    }

    // Ignored while a load runs and once the last page came.
    void loadMore()
    {
        const PaginatedState<T>& state = this->value();
        if (state.isLoadingMore || !state.hasMore || state.isLoading)
            return;
        this->setValue(state.copyWith(state.items, state.hasMore, true));
        startMore(m_run);
    }

protected:
    // The fetch and page size for this build; reads what the build depends on through `ref`.
    virtual FetchPage setup(ProviderRef& ref, int& pageSize) = 0;

private:
    PaginatedState<T> build(ProviderRef ref) override
    {
        m_fetch = setup(ref, m_pageSize);
        const quint64 run = ++m_run;
        m_cursor.reset();
        // Fetched once the build has published its loading state, so the first page replaces it.
        QMetaObject::invokeMethod(this, [this, run] { startInitial(run); }, Qt::QueuedConnection);
        return {{}, true, false, true, std::nullopt};
    }

    QCoro::Task<> startInitial(quint64 run)
    {
        QPointer<ProviderBase> alive(this);
        std::optional<Page> page;
        QString failure;
        try {
            page.emplace(co_await m_fetch(m_pageSize, std::nullopt));
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        if (!alive || run != m_run)
            co_return;
        PaginatedState<T> next;
        if (page) {
            m_cursor = page->second;
            next.hasMore = page->first.size() >= m_pageSize;
            next.items = std::move(page->first);
        } else {
            next.error = failure;
        }
        this->setValue(std::move(next));
    }

    QCoro::Task<> startMore(quint64 run)
    {
        QPointer<ProviderBase> alive(this);
        std::optional<Page> page;
        QString failure;
        try {
            page.emplace(co_await m_fetch(m_pageSize, m_cursor));
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        if (!alive || run != m_run)
            co_return;
        const PaginatedState<T>& state = this->value();
        if (!page) {
            this->setValue(state.copyWith(state.items, state.hasMore, false, failure));
            co_return;
        }
        m_cursor = page->second;
        QList<T> items = state.items;
        const bool more = page->first.size() >= m_pageSize;
        items.append(std::move(page->first));
        this->setValue(state.copyWith(std::move(items), more, false));
    }

    FetchPage m_fetch;
    int m_pageSize = 50;
    std::optional<DocumentSnapshot> m_cursor;
    quint64 m_run = 0;
};
