/*
 * Pins down how a keyed collection answers to positions and to keys. Positions start at 1 and
 * follow the order of adding, keys ignore letter case, and a bad position fails with another error
 * number than a bad key. Each test fills a collection of its own, so the tests share no state and
 * can run in any order.
 */
#include "larkspan/keyed_collection.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.h"

namespace larkspan {
namespace {

using testing::ErrorNumberOf;

TEST(KeyedCollection, KeepsOrderAndFindsKeysWithoutRegardToCase) {
    KeyedCollection<int> items;
    items.Add("E1", 10);
    items.Add("E2", 20);
    items.Add("Alpha", 30);
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(items.Item(1), 10);
    EXPECT_EQ(items.Item(3), 30);
    EXPECT_EQ(items.Item("e2"), 20);
    EXPECT_EQ(items.Item("ALPHA"), 30);
    EXPECT_EQ(items.Item("aLpHa"), 30);
}

TEST(KeyedCollection, ErrorsForPositionsAndKeys) {
    KeyedCollection<int> items;
    items.Add("E1", 10);
    struct Case {
        const char* what;
        int error;
        std::function<void()> call;
    };
    // The argument's type picks the lookup: the string "1" is searched as a key and fails,
    // although position 1 exists. Keys are not trimmed either, so "E1 " is unknown, while "e1"
    // counts as a duplicate of "E1".
    const Case cases[] = {
        {"position 0", kSubscriptOutOfRange, [&] { items.Item(0); }},
        {"position past the end", kSubscriptOutOfRange, [&] { items.Item(2); }},
        {"negative position", kSubscriptOutOfRange, [&] { items.Item(-1); }},
        {"unknown key", kInvalidProcedureCall, [&] { items.Item("E2"); }},
        {"empty key", kInvalidProcedureCall, [&] { items.Item(""); }},
        {"key with a space", kInvalidProcedureCall, [&] { items.Item("E1 "); }},
        {"digits are a key", kInvalidProcedureCall, [&] { items.Item("1"); }},
        {"duplicate key", kInvalidProcedureCall, [&] { items.Add("e1", 11); }},
        {"remove outside", kSubscriptOutOfRange, [&] { items.Remove(5); }},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorNumberOf(c.call), c.error) << c.what;
    EXPECT_EQ(items.Count(), 1);  // failed calls change nothing
    EXPECT_EQ(items.Item("E1"), 10);
}

TEST(KeyedCollection, RemoveKeepsKeysOfTheOthers) {
    KeyedCollection<int> items;
    items.Add("E1", 10);
    items.Add("E2", 20);
    items.Add("E3", 30);
    // Removing position 2 moves the third item down to it, but "E3" still finds 30. After a
    // removal, a key's number therefore no longer tells the position.
    items.Remove(2);
    EXPECT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Item(2), 30);
    EXPECT_EQ(items.Item("E3"), 30);
    EXPECT_EQ(ErrorNumberOf([&] { items.Item("E2"); }), kInvalidProcedureCall);
}

}  // namespace
}  // namespace larkspan
