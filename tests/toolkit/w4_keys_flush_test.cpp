// Waiting for a key puts everything the engine holds back on disk: whatever
// the user does next (even killing the program), the indexes match the table.
#include <gtest/gtest.h>

#include <memory>

#include "engine/d4.h"
#include "engine/dbf_file.h"
#include "engine/ndx.h"
#include "toolkit/w4.h"
#include "v4_fixture.h"

namespace v4_test {
namespace {

// Entries of NAME.NDX as a second reader finds them in the file.
size_t entries_on_disk(const char* path) {
  std::unique_ptr<engine::NdxFile> index;
  const engine::NdxStatus opened = engine::NdxFile::open(path, &index);
  EXPECT_TRUE(opened.ok) << opened.message;
  if (!opened.ok) return 0;
  std::vector<std::pair<std::vector<uint8_t>, uint32_t>> entries;
  const engine::NdxStatus checked = index->check(&entries);
  EXPECT_TRUE(checked.ok) << checked.message;
  return entries.size();
}

using KeyWaitTest = ScreenTest;

void read_key_at_end_of_script() {
  try {
    w4read_keystroke();  // no keys left: the read ends the script, after the flush
  } catch (const ScriptEnded&) {
  }
}

TEST_F(KeyWaitTest, ReadingAKeyWritesHeldBackIndexBlocks) {
  make_people({{"Ann", 40, "19530305"}, {"Bob", 31, "19620101"}}, /*with_indexes=*/true);
  d4blank_record();
  f4put_text(people().name, "Cyd");
  f4put_int(people().age, 25);
  ASSERT_EQ(d4add_record(), 0);
  // The append's keys are held in the engine until something flushes them.
  ASSERT_EQ(entries_on_disk("NAMEIX.NDX"), 2u) << "the engine no longer holds index blocks back";

  const long synced_before = engine::files_synced();
  read_key_at_end_of_script();
  EXPECT_EQ(entries_on_disk("NAMEIX.NDX"), 3u);
  EXPECT_EQ(entries_on_disk("AGEIX.NDX"), 3u);
  // The table and both its indexes went to the disk, so the record survives
  // a power cut; with nothing written since, the next wait syncs nothing.
  EXPECT_EQ(engine::files_synced() - synced_before, 3);
  read_key_at_end_of_script();
  EXPECT_EQ(engine::files_synced() - synced_before, 3);
  // A record changed in place: the table and the one index whose key changed.
  ASSERT_EQ(d4goto_record(1), 0);
  f4put_int(people().age, 41);
  ASSERT_EQ(d4write_record(), 0);
  read_key_at_end_of_script();
  EXPECT_EQ(engine::files_synced() - synced_before, 5);
}

}  // namespace
}  // namespace v4_test
