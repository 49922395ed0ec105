// The file viewer: the line index agrees with what a window reads, long
// lines wrap as in the editor, and the keys scroll a large file.

#include "platform/ui/viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/headless_station.h"

namespace pelora::ui {
namespace {

using testing::HeadlessStation;

std::filesystem::path write_file(const std::filesystem::path& dir, const std::string& name, const std::string& content) {
  const auto p = dir / name;
  // Written binary, so the CR LF pairs and other bytes reach the file as given.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::string numbered_lines(int n) {
  std::string s;
  // Every line, the last too, ends with CR LF.
  for (int i = 1; i <= n; ++i) s += "Zeile " + std::to_string(i) + "\r\n";
  return s;
}

TEST(LineIndex, WindowsReadAnywhereInTheFile) {
  HeadlessStation st;
  const auto p = write_file(st.root.path(), "LIST.TXT", numbered_lines(1000));
  // 190 is the line length at which long lines would wrap; the numbered lines are much shorter.
  LineIndex index(p, 190);
  EXPECT_TRUE(index.readable());
  EXPECT_EQ(index.line_count(), 1000u);
  const auto w = index.read(500, 3);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], "Zeile 501");
  EXPECT_EQ(w[2], "Zeile 503");
  // Only two lines remain from 998 on, and read returns those two rather than padding to 10.
  EXPECT_EQ(index.read(998, 10), (std::vector<std::string>{"Zeile 999", "Zeile 1000"}));
  // A start at the line count returns an empty window.
  EXPECT_TRUE(index.read(1000, 5).empty());
}

TEST(LineIndex, LongLinesWrapLikeTheEditorAndOddEndingsAreRead) {
  HeadlessStation st;
  const auto p = write_file(st.root.path(), "WRAP.TXT",
                            "aaa bbb ccc ddd\n0123456789abc\r\n\nletzte ohne Ende\x1a" "Muell");
  LineIndex index(p, 10);
  const auto all = index.read(0, 100);
  // Worked for length 10: the first line wraps after "bbb ", LF alone ends a line like CR LF, the
  // empty line is kept, and nothing after the \x1a byte is read.
  EXPECT_EQ(all, (std::vector<std::string>{"aaa bbb ", "ccc ddd", "0123456789", "abc", "", "letzte ", "ohne Ende"}));
  // The count includes the wrapped parts, so it matches what read returns.
  EXPECT_EQ(index.line_count(), all.size());
}

TEST(LineIndex, MissingFileIsEmpty) {
  // A path that cannot be opened gives an index with no lines, and no exception is expected.
  LineIndex index("/nonexistent/HILFE.TXT", 60);
  EXPECT_FALSE(index.readable());
  EXPECT_EQ(index.line_count(), 0u);
  EXPECT_TRUE(index.read(0, 10).empty());
}

TEST(FileViewer, KeysScrollAndEscLeaves) {
  HeadlessStation st("{PgDn}{Down}");
  const auto p = write_file(st.root.path(), "SPOOL.TXT", numbered_lines(500));
  // Rows 6 to 20 give a window of 15 lines, starting at column 2.
  FileViewer v(st.console, 6, 2, 20, 77, p);
  EXPECT_THROW(v.run(), console::ScriptExhausted);
  EXPECT_EQ(st.screen().trimmed(6), "  Zeile 17");
  EXPECT_EQ(st.screen().trimmed(20), "  Zeile 31");
  st.type("{Ctrl+PgDn}");
  EXPECT_THROW(v.run(), console::ScriptExhausted);
  EXPECT_EQ(st.screen().trimmed(20), "  Zeile 500");
  st.type("{Down}{Ctrl+PgUp}{Esc}");
  // Esc ends run() normally, and Ctrl+PgUp before it shows the first line again.
  EXPECT_EQ(v.run().exit_key, console::key::kEsc);
  EXPECT_EQ(st.screen().trimmed(6), "  Zeile 1");
}

TEST(FileViewer, SidewaysWithinTheLineLength) {
  HeadlessStation st("{Right}{Right}{End}");
  const auto p = write_file(st.root.path(), "WIDE.TXT", std::string(100, '.') + "ENDE\n");
  // The 104 is the length at which lines wrap, so the 104-character line stays one line and is
  // scrolled across.
  FileViewer v(st.console, 6, 2, 20, 41, p, 104);  // 40 columns of a 104-column text
  EXPECT_THROW(v.run(), console::ScriptExhausted);
  // End shows the last 40 of the 104 columns, 36 dots and "ENDE".
  EXPECT_EQ(st.screen().text_at(6, 2, 40), std::string(36, '.') + "ENDE");
}

}  // namespace
}  // namespace pelora::ui
