/*
 * Checks the date and time typing aids by replaying keystrokes into a buffer and running the text
 * form after each one. It then checks the changed-or-not result and the bounds when the buffer is
 * too small or the input too long. Last, it checks that the control forms write back only text
 * that changed. FakeControls keeps one text per id and counts the SetText and CaretToEnd calls, so
 * the test can tell whether a write happened.
 */
#include "common/edit_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/dialog_controls.h"
#include "common/text_util.h"

namespace {

// Types keys one by one into text, running the helper after each as the
// dialog does on every change notification.
std::string Type(const char* keys, bool (*format)(char*, size_t)) {
  char text[64] = "";
  for (const char* k = keys; *k != '\0'; ++k) {
    char key[2] = {*k, '\0'};
    AppendText(text, sizeof text, key);
    format(text, sizeof text);
  }
  return text;
}

TEST(EditHelpers, TypingDatesAndTimes) {
  struct Case {
    const char* keys;
    bool date;
    const char* shown;
  } cases[] = {
      {"31122002", true, "31/12/2002"}, {"1/122002", true, "1/12/2002"},
      {"12/3/2002", true, "12/3/2002"}, {"1/1/2002", true, "1/1/2002"},
      {"1230456", false, "12:30:45.6"}, {"12:30", false, "12:30"},
      {"1:2345", false, "1:23:45"},     {"1234567890", false, "12:34:56.7890"},
      {"5.123", false, "5.123"},
  };
  for (const Case& c : cases) {
    // Traced for "1230456": at "123" a ':' goes in at 2, giving "12:3"; at "12:304" the ':' seen
    // makes the count 1 and a ':' goes in at 5; at "12:30:456" the count is 2, so a '.' goes in,
    // giving "12:30:45.6".
    EXPECT_EQ(c.shown, Type(c.keys, c.date ? FormatDateText : FormatTimeText)) << c.keys;
  }
}

TEST(EditHelpers, TextFormsReportChangesAndStayInBounds) {
  char text[8] = "123";
  EXPECT_TRUE(FormatDateText(text, sizeof text));
  EXPECT_STREQ("12/3", text);
  EXPECT_FALSE(FormatDateText(text, sizeof text));

  char small[4] = "123";  // no room for the separator: cut, never overrun
  EXPECT_TRUE(FormatDateText(small, sizeof small));
  // FormatDateText builds "12/3" in its own work buffer, and the copy back into four bytes keeps
  // "12/" and the NUL.
  EXPECT_STREQ("12/", small);

  std::string longText = "123" + std::string(40, '9');
  std::vector<char> buffer(longText.begin(), longText.end());
  buffer.push_back('\0');
  EXPECT_TRUE(FormatTimeText(buffer.data(), buffer.size()));
  EXPECT_EQ(32u, std::strlen(buffer.data()));  // 29 characters read, three separators
}

class FakeControls : public DialogControls {
 public:
  std::map<int, std::string> texts;
  int sets = 0;
  int carets = 0;
  void GetText(int id, char* buffer, size_t capacity) override {
    CopyText(buffer, capacity, texts[id].c_str());
  }
  void SetText(int id, const char* text) override {
    texts[id] = text;
    ++sets;
  }
  bool IsChecked(int) override { return false; }
  void SetChecked(int, bool) override {}
  void Focus(int) override {}
  void SelectAll(int) override {}
  void CaretToEnd(int) override { ++carets; }
  void LimitText(int, int) override {}
  void Beep() override {}
};

TEST(EditHelpers, ControlsAreWrittenOnlyWhenChanged) {
  FakeControls controls;
  controls.texts[7] = "311";
  FormatDateEdit(&controls, 7);
  EXPECT_EQ("31/1", controls.texts[7]);
  EXPECT_EQ(1, controls.sets);
  EXPECT_EQ(1, controls.carets);
  FormatDateEdit(&controls, 7);
  // "31/1" matches none of the date patterns, so the second call changes nothing and writes
  // nothing.
  EXPECT_EQ(1, controls.sets);

  controls.texts[8] = "123";
  FormatTimeEdit(&controls, 8);
  EXPECT_EQ("12:3", controls.texts[8]);
  EXPECT_EQ(2, controls.carets);
}

}  // namespace
