/*
 * Exercises the string-keyed list through its C interface: create, append, read by index, delete
 * by key, delete the list. The checks cover order, length, out-of-range indexes and growth.
 */
#include <gtest/gtest.h>

#include <string>

#include "roster.h"

TEST(Roster, KeepsAppendOrderAndCopiesKeys) {
    roster_list *list = list2_create();
    ASSERT_NE(list, nullptr);
    char key[8] = "one";
    EXPECT_EQ(list2_append_to_end(list, key, nullptr), 1);
    key[0] = 'X';  // the list holds its own copy
    EXPECT_EQ(list2_append_to_end(list, "two", nullptr), 1);
    EXPECT_EQ(list2_append_to_end(list, "three", nullptr), 1);
    ASSERT_EQ(list2_length(list), 3);
    void *scratch = nullptr;
    EXPECT_STREQ(list2_get_item(list, 0, &scratch), "one");
    EXPECT_STREQ(list2_get_item(list, 2, &scratch), "three");
    // Indexes run from 0 to length - 1, so both 3 and -1 yield null.
    EXPECT_EQ(list2_get_item(list, 3, &scratch), nullptr);
    EXPECT_EQ(list2_get_item(list, -1, &scratch), nullptr);

    EXPECT_EQ(list2_delete_item(list, "two"), 1);
    EXPECT_EQ(list2_delete_item(list, "two"), 0);
    ASSERT_EQ(list2_length(list), 2);
    EXPECT_STREQ(list2_get_item(list, 1, &scratch), "three");
    EXPECT_EQ(list2_delete(list), 1);
}

TEST(Roster, GrowsPastItsFirstCapacity) {
    roster_list *list = list2_create();
    // The temporary string dies at the end of each statement, so the later reads work only because
    // keys are copied.
    for (int i = 0; i < 1000; ++i) list2_append_to_end(list, std::to_string(i).c_str(), nullptr);
    ASSERT_EQ(list2_length(list), 1000);
    EXPECT_STREQ(list2_get_item(list, 999, nullptr), "999");
    // Removing the 500 even keys leaves the odd ones in order, which moves "1" to index 0.
    for (int i = 0; i < 1000; i += 2) list2_delete_item(list, std::to_string(i).c_str());
    ASSERT_EQ(list2_length(list), 500);
    EXPECT_STREQ(list2_get_item(list, 0, nullptr), "1");
    list2_delete(list);
}
