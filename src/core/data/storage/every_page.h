#pragma once
#include "core/data/db/query.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/timestamp.h"

#include <QCoroTask>
#include <QList>

// Every document of an ordered query, read a page at a time however many there are, so a long
// period is never cut at one read's limit. Failures reach the caller.
QCoro::Task<QList<DocumentSnapshot>> readEveryPage(Query ordered, int pageSize);

// Every document of `collection` whose "createdAt" lies from `start` to `end` (included when
// `endIncluded`), newest first, read a page at a time.
QCoro::Task<QList<DocumentSnapshot>> readEveryCreatedBetween(Query collection, Timestamp start, Timestamp end,
                                                              bool endIncluded, int pageSize);
