// Which zip entry names may be extracted: the ones that stay inside the target folder.
#include <gtest/gtest.h>

#include "platform/sys/Zip.h"

// Checks entry names against a table, and that an archive that cannot be opened acts as an empty
// one. A ".." counts only as a whole path part, so "a..b/c" passes while "a/.." is refused.
TEST(Zip, EntryNamesThatLeaveTheFolderAreUnsafe) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"a.txt", true},      {"a/b/c.txt", true},  {"a/", true},         {"a..b/c", true},  {"...", true},
      {"..", false},        {"../x", false},      {"a/../../x", false}, {"a/..", false},   {"/etc/x", false},
      {"C:x", false},       {"c:/x", false},      {"a\\b", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(zb::sys::ZipEntryNameSafe(c.name), c.safe) << c.name;
}

TEST(Zip, MissingAndBrokenArchivesDoNotOpen) {
  zb::sys::ZipReader missing;
  EXPECT_FALSE(missing.Open("/nonexistent/archive.zip"));
  // After a failed Open the reader can still be asked.
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_EQ(missing.Name(0), "");
}
