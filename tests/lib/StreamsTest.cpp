/*
 * Runs memory and file streams through one shared routine so that both keep the same rules for
 * sizing, positioning, reading and seeking. The routine also checks that a plain read reports a
 * short count, while a buffer read throws. The file case reopens what it wrote and copies it into
 * memory, then checks the error for a missing file. A last test checks that a string list splits
 * text at any line-break style and joins its lines with CR LF.
 */
#include "UStreams.h"
#include "UStringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace vlx;

namespace {

// Memory and file streams must behave alike; each case runs on both.
void ExerciseStream(TStream& S) {
  S.WriteBuffer("abcdef", 6);
  EXPECT_EQ(S.Size(), 6);
  EXPECT_EQ(S.Position(), 6);
  S.SetSize(3);  // truncates and pulls the position back
  EXPECT_EQ(S.Size(), 3);
  EXPECT_EQ(S.Position(), 3);
  S.SetSize(5);  // extends with zero bytes
  S.SetPosition(0);
  char Buf[8] = {};
  // The stream was cut to 3 bytes and then grown to 5, so reading 5 from the start gives the three
  // kept letters and two zero bytes.
  S.ReadBuffer(Buf, 5);
  EXPECT_EQ(std::string(Buf, 5), std::string("abc\0\0", 5));
  S.SetPosition(4);
  EXPECT_EQ(S.Read(Buf, 8), 1);  // a plain read answers what it got
  S.SetPosition(4);
  EXPECT_THROW(S.ReadBuffer(Buf, 2), EStreamError);  // a buffer read fails loudly
  // Seeking back 2 from the end of a 5-byte stream lands at 3, which leaves 2 bytes to read.
  EXPECT_EQ(S.Seek(-2, TSeekOrigin::soEnd), 3);
  EXPECT_EQ(S.Remaining(), 2);
}

}  // namespace

TEST(StreamsTest, MemoryStream) {
  TMemoryStream S;
  ExerciseStream(S);
  EXPECT_THROW(S.SetPosition(-1), EStreamError);
  // Writing past the end fills the gap with zeros.
  TMemoryStream G;
  // Positioning past the end of an empty stream is allowed, and the write that follows grows it to
  // 4 bytes.
  G.SetPosition(3);
  G.WriteBuffer("x", 1);
  EXPECT_EQ(G.Bytes(), (std::vector<uint8_t>{0, 0, 0, 'x'}));
}

TEST(StreamsTest, FileStream) {
  // The process id keeps test runs that happen at the same time out of each other's folder.
  auto Dir = std::filesystem::temp_directory_path() / ("vlx-streams-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  std::string Name = (Dir / "f.bin").string();
  {
    TFileStream S(Name, TFileStream::fmCreate);
    ExerciseStream(S);
    S.Flush();
  }
  // Six bytes written, cut to 3 and grown to 5 leave a 5-byte file.
  EXPECT_EQ(std::filesystem::file_size(Name), 5u);
  {
    TFileStream S(Name, TFileStream::fmOpenRead);
    TMemoryStream M;
    // A count of 0 copied all five bytes of the file.
    EXPECT_EQ(M.CopyFrom(S, 0), 5);
    EXPECT_EQ(M.Bytes()[0], 'a');
  }
  std::string Missing = (Dir / "missing.bin").string();
  try {
    TFileStream S(Missing, TFileStream::fmOpenRead);
    FAIL();
  } catch (const EStreamError& E) {
    EXPECT_EQ(std::string(E.what()), "Cannot open file \"" + Missing + "\". No such file or directory");
  }
  std::filesystem::remove_all(Dir);
}

TEST(StringListTest, TextSplitsAtEveryLineBreak) {
  struct Case {
    const char* Text;
    std::vector<std::string> Lines;
  } Cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\nb", {"a", "", "b"}},
  };
  // Bare CR, bare LF and CR LF each end a line, and a final line break adds no empty line.
  for (const auto& C : Cases) {
    TStringList L;
    L.SetText(C.Text);
    EXPECT_EQ(L.Lines(), C.Lines) << C.Text;
  }
  TStringList L;
  L.Add("x");
  L.Add("");
  // Every line, the last and empty one too, ends with CR LF.
  EXPECT_EQ(L.Text(), "x\r\n\r\n");
}
