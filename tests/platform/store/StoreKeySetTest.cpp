#include "platform/store/StoreKeySet.h"

#include <gtest/gtest.h>

#include <QList>
#include <QSet>

namespace {

// The set must answer as a hash set of the same keys would, however the keys
// lie: close together (one bit each), far apart, or added and taken out after
// it was made, inside and outside the range it was made over.
TEST(StoreKeySetTest, AnswersAsAHashSetOfTheSameKeys) {
    struct Case {
        const char *name;
        QList<qint64> made;
        QList<qint64> inserted;
        QList<qint64> removed;
    };
    const QList<Case> cases{
        {"none", {}, {}, {}},
        {"close together", {5, 6, 7, 70, 71, 200}, {}, {}},
        {"one word's edges", {64, 127}, {}, {}},
        {"far apart", {1, 1'000'000'000'000, 3}, {}, {}},
        {"changed inside the range", {10, 11, 12, 13, 40}, {20, 41}, {11, 40}},
        {"changed outside the range", {10, 11, 12}, {9, 500, 100'000}, {500, 10}},
        {"added to an empty set", {}, {7, 8, 9}, {8}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        StoreKeySet set(test.made);
        QSet<qint64> expected(test.made.cbegin(), test.made.cend());
        for (const qint64 key : test.inserted) {
            set.insert(key);
            expected.insert(key);
        }
        for (const qint64 key : test.removed) {
            set.remove(key);
            expected.remove(key);
        }
        QList<qint64> probes{-1, 0, 1, 2, 999'999'999'999, 1'000'000'000'000, 1'000'000'000'001};
        for (qint64 key = 0; key < 300; ++key) {
            probes.append(key);
        }
        probes.append(100'000);
        for (const qint64 key : probes) {
            EXPECT_EQ(set.contains(key), expected.contains(key)) << "key " << key;
        }
    }
}

} // namespace
