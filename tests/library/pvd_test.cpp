// The record-name directory: its hash, collisions, removal and printout.
#include "dbHandles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A record node outside any list, with data of its own that holds the name.
struct testNode : recNode {
    // Filled with zeros and 32 bytes long, so a name may have up to 31 characters plus its NUL.
    std::array<uint8_t, 32> bytes{};
};

// The data pointer leads into the node itself, so a node must not be copied or moved. Holding it
// by unique_ptr keeps its address while the vector of nodes grows.
std::unique_ptr<testNode> makeNode(const std::string& name) {
    auto node = std::make_unique<testNode>();
    node->data = node->bytes.data();
    node->dataSize = static_cast<int32_t>(node->bytes.size());
    std::memcpy(node->data, name.c_str(), name.size() + 1);
    return node;
}

int hashOf(const std::string& name) {
    return pvdHash(name.data(), static_cast<int>(name.size()));
}

// The first count names of the form n<number> that share one bucket.
std::vector<std::string> namesInOneBucket(size_t count) {
    // Tries n0, n1, n2 and so on, sorting them by hash until one bucket has enough. This must end,
    // since there are more names than buckets, and it keeps the tests free of names tied to a
    // particular hash table.
    std::map<int, std::vector<std::string>> byBucket;
    for (int i = 0;; ++i) {
        const std::string name = "n" + std::to_string(i);
        auto& names = byBucket[hashOf(name)];
        names.push_back(name);
        if (names.size() == count) {
            return names;
        }
    }
}

class directory : public ::testing::Test {
  protected:
    pvdEntry* insert(const std::string& name, int16_t recTypeIndex = 1) {
        // The node is kept even when the directory refuses it, so nodes[i] belongs to the insert
        // call with index i, whatever that call returned.
        nodes.push_back(makeNode(name));
        return pvdInsert(root.get(), recTypeIndex, nodes.back().get());
    }
    pvdEntry* lookup(const std::string& name) {
        return pvdLookup(root.get(), name.c_str(), static_cast<int>(name.size()));
    }
    std::string print() {
        testing::internal::CaptureStdout();
        pvdPrint(root.get());
        (void)std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    // Declared after the root, the nodes go first: releasing the directory reads no node.
    ownedRoot root = newOwnedRoot();
    std::vector<std::unique_ptr<testNode>> nodes;
};

TEST(pvdHash, matchesTheFixedTable) {
    // The hashes are written out as numbers. Insert and lookup would still agree with each other
    // if the table were changed, so only fixed values can reveal it.
    const struct {
        const char* name;
        int hash;
    } cases[] = {{"", 0}, {"a", 1}, {"ab", 769}, {"abc", 864}};
    for (const auto& c : cases) {
        EXPECT_EQ(hashOf(c.name), c.hash) << c.name;
    }
}

TEST(pvdHash, staysInsideTheTableForEveryByte) {
    for (int c = 0; c < 256; ++c) {
        // Steps of 17 reach both 0 and 255, giving 16 second bytes for each first byte. Bytes
        // above 127 are negative where char is signed and would index before the table if they
        // were not read as unsigned.
        for (int d = 0; d < 256; d += 17) {
            const char name[2] = {static_cast<char>(c), static_cast<char>(d)};
            const int hash = pvdHash(name, 2);
            ASSERT_GE(hash, 0);
            ASSERT_LT(hash, PVD_BUCKETS);
        }
    }
}

TEST_F(directory, newDirectoryHasEveryBucketEmpty) {
    // A bucket's list is made by the first insert into it, so code that walks the table has to
    // expect null entries.
    for (const auto& bucket : root->pvd->buckets) {
        EXPECT_EQ(bucket, nullptr);
    }
    EXPECT_EQ(lookup("a"), nullptr);
}

TEST_F(directory, collidingNamesShareABucketAndStayFindable) {
    const auto names = namesInOneBucket(2);
    pvdEntry* first = insert(names[0], 3);
    pvdEntry* second = insert(names[1], 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The list is looked at again after a removal below, which relies on the bucket staying in
    // place when an entry leaves it.
    const ellList* bucket = root->pvd->buckets[hashOf(names[0])].get();
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->count, 2);
    EXPECT_EQ(bucket->first, &first->links); // insertion order
    EXPECT_EQ(lookup(names[0]), first);
    EXPECT_EQ(lookup(names[1]), second);
    EXPECT_EQ(second->recTypeIndex(), 4);
    EXPECT_EQ(second->node(), nodes[1].get());

    pvdRemove(root.get(), nodes[0].get());
    EXPECT_EQ(lookup(names[0]), nullptr);
    EXPECT_EQ(lookup(names[1]), second);
    EXPECT_EQ(bucket->count, 1);
    // Removing the first entry must make the second one the head of the list, not just lower the
    // count.
    EXPECT_EQ(bucket->first, &second->links);
}

TEST_F(directory, duplicateNameIsRefusedAndTheFirstEntryStays) {
    pvdEntry* first = insert("ai1", 1);
    // The record type differs, but names are unique across the whole directory. The refusal is a
    // null result and must leave the first entry's type and the bucket's count alone.
    EXPECT_EQ(insert("ai1", 2), nullptr);
    EXPECT_EQ(lookup("ai1"), first);
    EXPECT_EQ(lookup("ai1")->recTypeIndex(), 1);
    EXPECT_EQ(root->pvd->buckets[hashOf("ai1")]->count, 1);
}

TEST_F(directory, removingAnAbsentNameChangesNothing) {
    insert("x");
    auto stranger = makeNode("y");
    pvdRemove(root.get(), stranger.get()); // no bucket at all
    const auto names = namesInOneBucket(2);
    insert(names[0]);
    auto sameBucket = makeNode(names[1]);
    pvdRemove(root.get(), sameBucket.get()); // bucket exists, name does not
    EXPECT_NE(lookup("x"), nullptr);
    EXPECT_NE(lookup(names[0]), nullptr);
}

TEST_F(directory, lookupHashesTheGivenLengthAndComparesWholeNames) {
    insert("abc");
    // "abcd" hashed over three bytes lands in the bucket of abc but is another name.
    EXPECT_EQ(pvdLookup(root.get(), "abcd", 3), nullptr);
    // "abc" hashed over two bytes is looked for in another bucket.
    ASSERT_NE(pvdHash("abc", 2), hashOf("abc"));
    EXPECT_EQ(pvdLookup(root.get(), "abc", 2), nullptr);
}

TEST_F(directory, printsFourNamesOfABucketOnTwoLinesAndTheNextBucketRightAfter) {
    const auto names = namesInOneBucket(4);
    const int bucket = hashOf(names[0]);
    std::string other = "z";
    // Buckets are printed in the order of their index, so the extra name needs a higher hash than
    // the shared bucket to come out after it.
    for (int i = 0; hashOf(other) <= bucket; ++i) {
        other = "z" + std::to_string(i);
    }
    for (const auto& name : names) {
        insert(name);
    }
    insert(other);

    // Three names fit on a line and the fourth starts a new, indented one. A line break follows
    // only a full line or a last line of three or fewer names in this expectation, so the header
    // 001 of the next bucket stands on the same line as the fourth name.
    char expected[300];
    (void)std::snprintf(expected, sizeof expected,
                        "Process Variable Directory\n"
                        " %03d=004\n %s %s %s\n         %s %03d=001\n %s\n"
                        "End of Process Variable Directory\n",
                        bucket, names[0].c_str(), names[1].c_str(), names[2].c_str(),
                        names[3].c_str(), hashOf(other), other.c_str());
    EXPECT_EQ(print(), expected);
}

TEST_F(directory, anEmptiedBucketStillPrintsItsHeader) {
    insert("a");
    // The name "a" hashes to 1, which is the 001 in the expected text. The bucket stays with a
    // count of 0, and the empty line is the end of its list of names.
    pvdRemove(root.get(), nodes[0].get());
    EXPECT_EQ(print(),
              "Process Variable Directory\n 001=000\n\nEnd of Process Variable Directory\n");
}

TEST_F(directory, rootWithoutTablePrintsNothingAndDestroyIsIdempotent) {
    insert("a");
    // From here on the root has no directory. Lookup and insert must give null, and print, remove
    // and a second destroy must do nothing, instead of reaching through the null pointer.
    pvdDestroy(root.get());
    EXPECT_EQ(root->pvd, nullptr);
    EXPECT_EQ(print(), "");
    EXPECT_EQ(lookup("a"), nullptr);
    EXPECT_EQ(insert("b"), nullptr);
    pvdRemove(root.get(), nodes[0].get());
    pvdDestroy(root.get());
}

TEST_F(directory, manyNamesInFewBucketsAreAllFoundAndRemoved) {
    constexpr int count = 20000; // about ten names a bucket
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(insert("rec" + std::to_string(i)), nullptr);
    }
    // Removes every second name, so entries leave from different places in their lists while
    // neighbours remain. nodes[i] is the node of rec<i>, as all inserts were made in that order.
    for (int i = 0; i < count; i += 2) {
        pvdRemove(root.get(), nodes[i].get());
    }
    int total = 0;
    for (const auto& bucket : root->pvd->buckets) {
        // A bucket that was not used is null and counts as 0. The sum finds entries left behind
        // that a lookup by name might not show.
        total += bucket ? bucket->count : 0;
    }
    EXPECT_EQ(total, count / 2);
    for (int i = 0; i < count; ++i) {
        const pvdEntry* entry = lookup("rec" + std::to_string(i));
        if (i % 2 == 0) {
            ASSERT_EQ(entry, nullptr) << i;
        } else {
            ASSERT_NE(entry, nullptr) << i;
            // Comparing the node, not just finding an entry, shows that the removals did not leave
            // a name attached to another record.
            ASSERT_EQ(entry->node(), nodes[i].get());
        }
    }
}

} // namespace
