// The file services of the platform layer, run natively and under Wine.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep::platform {
namespace {

// Each test gets its own TempFolder; Child(name) gives the path of a name inside it, and nothing
// there exists until a test writes it.
class FileLayerTest : public ::testing::Test {
 protected:
  test::TempFolder folder_;
};

TEST_F(FileLayerTest, OpeningAMissingFileFailsAndCreatesNothing) {
  const std::string path = folder_.Child("missing.dat");
  // Opening for reading must not create the file: the failed open is followed by a check that the
  // path is still absent.
  EXPECT_FALSE(IsOpen(OpenForReading(path.c_str())));
  EXPECT_FALSE(test::Exists(path));
}

TEST_F(FileLayerTest, AFolderIsNoFileToRead) {
  // The folder exists, yet opening it for reading fails, so existence alone is not enough.
  EXPECT_FALSE(IsOpen(OpenForReading(folder_.path().string().c_str())));
}

TEST_F(FileLayerTest, ReadsFollowOnFromTheLastPositionAndStopAtTheEnd) {
  const std::string path = folder_.Child("data.bin");
  test::WriteBytes(path, "0123456789");
  const File file = OpenForReading(path.c_str());
  ASSERT_TRUE(IsOpen(file));
  char bytes[8] = {};
  // After the seek to 3, the two 2-byte reads each continue where the last stopped (bytes 3–4,
  // then 5–6), giving "3456".
  SeekFromStart(file, 3);
  EXPECT_EQ(ReadBytes(file, bytes, 2), 2u);
  EXPECT_EQ(ReadBytes(file, bytes + 2, 2), 2u);
  EXPECT_EQ(std::string(bytes, 4), "3456");
  // At offset 8 of a 10-byte file only 2 bytes remain, so asking for 8 returns 2, and a further
  // read returns 0 rather than failing.
  SeekFromStart(file, 8);
  EXPECT_EQ(ReadBytes(file, bytes, 8), 2u);  // only two bytes are left
  EXPECT_EQ(std::string(bytes, 2), "89");
  EXPECT_EQ(ReadBytes(file, bytes, 1), 0u);
  CloseFile(file);
}

TEST_F(FileLayerTest, CreateReplacesAnExistingFileByAnEmptyOne) {
  const std::string path = folder_.Child("out.txt");
  test::WriteBytes(path, "an older and longer content");
  File file = CreateForWriting(path.c_str());
  ASSERT_TRUE(IsOpen(file));
  // Only the 3 new bytes remain afterwards, so creating truncates the 27-byte old content instead
  // of overwriting its front.
  EXPECT_EQ(WriteBytes(file, "new", 3), 3u);
  CloseFile(file);
  EXPECT_EQ(test::ReadBytes(path), "new");
}

TEST_F(FileLayerTest, CreateFailsInAMissingFolder) {
  // The parent folder is absent; creation fails instead of making it.
  EXPECT_FALSE(
      IsOpen(CreateForWriting(folder_.Child("no-such-folder" + test::Sep() + "out.txt").c_str())));
}

TEST_F(FileLayerTest, WritesToAFileOpenForReadingFail) {
  const std::string path = folder_.Child("in.txt");
  test::WriteBytes(path, "kept");
  File file = OpenForReading(path.c_str());
  // A write through a handle opened for reading moves 0 bytes and sets file.error; the file keeps
  // its bytes.
  EXPECT_EQ(WriteBytes(file, "xx", 2), 0u);
  EXPECT_NE(file.error, FileError::kNone);
  CloseFile(file);
  EXPECT_EQ(test::ReadBytes(path), "kept");
}

// Files are opened without sharing: while one is held, it can neither be
// opened again nor replaced, and its content stays.
// Readers share a file (two exports of one save); a writer holds it alone.
TEST_F(FileLayerTest, ReadersShareAFileThatAWriterHoldsAlone) {
  const std::string path = folder_.Child("held.txt");
  test::WriteBytes(path, "content");
  const File held = OpenForReading(path.c_str());
  ASSERT_TRUE(IsOpen(held));
  const File second = OpenForReading(path.c_str());
  EXPECT_TRUE(IsOpen(second));
  CloseFile(second);
  // While a reader holds the file, creating it for writing is refused and the old content
  // survives.
  EXPECT_FALSE(IsOpen(CreateForWriting(path.c_str())));
  CloseFile(held);
  EXPECT_EQ(test::ReadBytes(path), "content");

  const File writing = CreateForWriting(path.c_str());
  ASSERT_TRUE(IsOpen(writing));
  // While a writer holds the file, even a reader is refused, with kInUse; once the writer closes,
  // reading works again.
  const File refused = OpenForReading(path.c_str());
  EXPECT_FALSE(IsOpen(refused));
  EXPECT_EQ(refused.error, FileError::kInUse);
  CloseFile(writing);
  const File again = OpenForReading(path.c_str());
  EXPECT_TRUE(IsOpen(again));
  CloseFile(again);
}

TEST_F(FileLayerTest, PathExistsForFilesAndFolders) {
  const std::string file = folder_.Child("f.txt");
  test::WriteBytes(file, "x");
  EXPECT_TRUE(PathExists(file.c_str()));
  EXPECT_TRUE(PathExists(folder_.path().string().c_str()));
  EXPECT_FALSE(PathExists(folder_.Child("nothing").c_str()));
  // An empty path counts as absent.
  EXPECT_FALSE(PathExists(""));
}

TEST_F(FileLayerTest, RemoveFile) {
  const std::string path = folder_.Child("gone.txt");
  test::WriteBytes(path, "x");
  EXPECT_EQ(RemoveFile(path.c_str()), FileError::kNone);
  EXPECT_FALSE(test::Exists(path));
  // A second removal reports kMissing, not kNone.
  EXPECT_EQ(RemoveFile(path.c_str()), FileError::kMissing);
}

TEST_F(FileLayerTest, WorkingFolder) {
  test::WorkingFolder inside(folder_.path());
  char buffer[kPathCapacity];
  ASSERT_TRUE(ReadWorkingFolder(buffer, sizeof buffer));
  // equivalent compares the folders themselves, so another spelling of the same folder still
  // matches.
  EXPECT_TRUE(std::filesystem::equivalent(buffer, folder_.path()));
  char tooSmall[3];
  // Three bytes cannot hold the path and its terminator: the call fails and leaves an empty
  // string.
  EXPECT_FALSE(ReadWorkingFolder(tooSmall, sizeof tooSmall));
  EXPECT_EQ(tooSmall[0], '\0');
}

}  // namespace
}  // namespace zorep::platform
