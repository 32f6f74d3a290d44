// The check reads a file as the program does: the same lines as the
// program's text reader, the same thirteen "$" fields as its split, the
// same seventeen configuration fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/answer_fields.h"
#include "check/config_check.h"
#include "check/reader_lines.h"
#include "files/text_file.h"
#include "formats/door_config.h"
#include "formats/script_format.h"
#include "platform/dos_files/linux_file_reading.h"
#include "support/test_support.h"

namespace {

struct LinesCase {
  const char* name;
  std::string bytes;
};

// Inputs for the line comparison. No expected lines stand beside them, because the program's own
// reader supplies those; a new case needs just a name and its bytes.
const std::vector<LinesCase> kLineCases = {
    {"CR LF lines", "#A\r\n$\r\n"},
    {"no line end at the end", "#A\r\n#B"},
    {"a LF alone is a character", "#A\n#B\r\n#C"},
    {"only LF", "%A\n@B\n#C\n"},
    {"a CR alone ends a line", "#A\r#B\r\n"},
    {"CR CR LF", "#A\r\r\n#B"},
    {"CR LF LF", "#A\r\n\n#B\r\n"},
    {"an empty line", "#A\r\n\r\n#B\r\n"},
    {"Ctrl-Z inside a line", "#A\r\n#B\x1a#C\r\n"},
    {"Ctrl-Z at the start of a line", "#A\r\n\x1a#C\r\n"},
    {"a line of 300", "#" + std::string(299, 'x') + "\r\n#next\r\n"},
    {"a line of 255 exactly", "#" + std::string(254, 'y') + "\r\n"},
    {"every byte",
     [] {
       std::string all;
       for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
       // Twice 256 values give 512 bytes, so byte 255 is followed by byte 0 and the control
       // characters come round a second time.
       return all + all;
     }()},
    {"empty file", ""},
};

std::vector<std::string> ProgramLines(const std::string& name) {
  Fixture f;
  TextFile file;
  EXPECT_EQ(OpenTextForReading(f.ctx, file, name), dos::kOk);
  std::vector<std::string> lines;
  while (!TextAtEnd(f.ctx, file)) lines.push_back(ReadTextLine(f.ctx, file, kScriptLineWidth));
  static_cast<void>(CloseText(f.ctx, file));
  return lines;
}

TEST(SameReading, TheLinesAreThoseOfTheProgramsReader) {
  for (const LinesCase& row : kLineCases) {
    TempFolder folder;
    folder.Write("T.DAT", row.bytes);
    LinuxFileReading files(nullptr);
    ReaderLines reader(files);
    const ReadingResult opened = reader.Open(files.Find("T.DAT", ".", "."));
    ASSERT_TRUE(opened.Ok()) << row.name << ": " << opened.Why();
    std::vector<std::string> lines;
    ReaderLine line;
    while (reader.Next(line)) {
      EXPECT_EQ(line.number, lines.size() + 1) << row.name;
      lines.push_back(line.text);
    }
    EXPECT_EQ(lines, ProgramLines("T.DAT")) << row.name;
  }
}

TEST(SameReading, EachLineKnowsTheEditorsLineAndItsWholeLength) {
  TempFolder folder;
  folder.Write("T.DAT", "#A\nmore\r\n#B\r\r\n" + std::string(300, 'z') + "\r\n\x1a" + "tail\r\n");
  LinuxFileReading files(nullptr);
  ReaderLines reader(files);
  ASSERT_TRUE(reader.Open(files.Find("T.DAT", ".", ".")).Ok());
  struct Expected {
    std::size_t editorLine;
    std::size_t length;
  };
  const std::vector<Expected> expected = {{1, 7}, {3, 2}, {3, 0}, {4, 300}};
  ReaderLine line;
  for (const Expected& e : expected) {
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.editorLine, e.editorLine) << "reader line " << line.number;
    EXPECT_EQ(line.length, e.length) << "reader line " << line.number;
  }
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.LoneLfCount(), 1u);
  EXPECT_EQ(reader.FirstLoneLfEditorLine(), 1u);
  EXPECT_TRUE(reader.EndedAtCtrlZ());
  EXPECT_EQ(reader.CtrlZEditorLine(), 5u);
  EXPECT_EQ(reader.BytesAfterCtrlZ(), 6u);
}

TEST(SameReading, TheFieldsAreThoseOfTheProgramsSplit) {
  // Texts as they stand after the "$". They vary the separators (semicolon, comma, blank, tab),
  // leave fields empty, run past the usual widths, and give too few or too many fields.
  const std::vector<std::string> lines = {
      "",
      "01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;",
      "03;20;W;RED;Y;20;60;~;~;~;~;N;NONE;",
      " 05 40 W",
      "05,40,W",
      "05;;W",
      "05 ;40",
      "05; 40",
      "123;",
      "01;68;W;" + std::string(70, 'K') + ";N;~;~;~;~;~;~;Y;ABCDEFGHIJKLMNOP.DAT;",
      "01;68;N;NONE;N;~;~;~;~;~;~;N;NONE;EXTRA;MORE",
      "03;20;W;NEW YORK;Y;20;60;~;~;~;~;N;NONE;",
      "01;68;N;NONE;N; ;~;~;~;~;~;N;NONE;",
      "w;\t;,;;\x7f\xff;a\x01b",
      "01;68;W;RED;Y;12345;999;1234567;" + std::string(90, '0') + ";1;2;Y;X.DAT",
  };
  for (const std::string& text : lines) {
    Fixture f;
    // The program's split takes its input from the state and leaves the fields there, so the text
    // is set first and the results are read back through the table of places. The fresh Fixture
    // keeps one text's fields from reaching the next.
    f.ctx.state.LineText = text;
    ParseAnswerCheck(f.ctx);
    FindingList findings;
    const CheckValues values = CheckAnswerFields(text, {1, 1}, findings);
    for (std::size_t i = 0; i < kCheckPlaces; ++i) {
      EXPECT_EQ(values[i], AnswerCheckPlaces()[i].field.get(f.ctx.state))
          << "'" << text << "' place " << i + 1;
    }
  }
}

TEST(SameReading, TheConfigurationFieldsAreThoseOfTheProgramsReader) {
  std::string defaults;
  {
    Fixture f;
    SetConfigDefaults(f.ctx);
    for (const ConfigLine& line : ConfigLines())
      defaults += Lines({std::string(line.field.get(f.ctx.config))});
  }
  const std::vector<LinesCase> files = {
      {"the defaults", defaults},
      {"ten lines", Lines({"BIOS", "B", "NO", "NO", "NO", "W", "C", "L", "S.DAT", "5"})},
      {"a line of 60 in line 2", Lines({"HANDSHAKE", std::string(60, 'n'), "YES"})},
      {"a Ctrl-Z inside line 5", Lines({"A", "B", "C", "D"}) + "E\x1a" + "F\r\nG\r\n"},
      {"LF line ends", "INTERRUPT\nLantern Harbor\nYES\n"},
      {"more than 17 lines", defaults + Lines({"EXTRA"})},
      {"empty", ""},
  };
  for (const LinesCase& row : files) {
    TempFolder folder;
    folder.Write("T.CNF", row.bytes);
    Fixture f;
    ASSERT_EQ(OpenTextForReading(f.ctx, f.ctx.state.InputFile, "T.CNF"), dos::kOk) << row.name;
    ReadConfig(f.ctx);
    ConfigFile config;
    LinuxFileReading files(nullptr);
    ASSERT_TRUE(CheckConfigFile(files.Find("T.CNF", ".", "."), {files, ".", "."}, config).Ok())
        << row.name;
    for (std::size_t i = 0; i < kConfigLineCount; ++i) {
      EXPECT_EQ(config.values[i], ConfigLines()[i].field.get(f.ctx.config))
          << row.name << ", line " << i + 1;
    }
    static_cast<void>(CloseText(f.ctx, f.ctx.state.InputFile));
  }
}

}  // namespace
