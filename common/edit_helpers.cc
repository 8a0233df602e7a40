// The program folder and the typing aids for date and time edit controls.
// The text forms are pure; the control forms run on the user-interface thread.
#include "common/edit_helpers.h"

#include <cctype>
#include <cstring>

#include "common/dialog_controls.h"
#include "common/text_util.h"
#include "platform/home.h"

namespace {

// The edit controls are read into this many characters (29 and the NUL).
constexpr size_t kEditTextSize = 30;
// Room for the text and the separators one call may insert.
constexpr size_t kWorkSize = 40;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// True when text starts with pattern, 'd' standing for any digit.
bool StartsWithPattern(const char* text, const char* pattern) {
  for (; *pattern != '\0'; ++pattern, ++text) {
    if (*text == '\0') return false;
    if (*pattern == 'd' ? !IsDigit(*text) : *text != *pattern) return false;
  }
  return true;
}

void InsertAt(char* text, size_t capacity, size_t at, char c) {
  size_t length = std::strlen(text);
  if (length + 1 >= capacity || at > length) return;
  std::memmove(text + at + 1, text + at, length - at + 1);
  text[at] = c;
}

// Copies the first 29 characters of text into work; applies edit; writes the
// result back when it differs.
bool Apply(char* text, size_t capacity, void (*edit)(char* work)) {
  if (text == nullptr || capacity == 0) return false;
  char before[kWorkSize];
  char work[kWorkSize];
  size_t n = 0;
  while (n < kEditTextSize - 1 && n < capacity && text[n] != '\0') ++n;
  std::memcpy(before, text, n);
  before[n] = '\0';
  std::memcpy(work, before, n + 1);
  edit(work);
  if (std::strcmp(work, before) == 0) return false;
  CopyText(text, capacity, work);
  return true;
}

void EditDate(char* work) {
  if (StartsWithPattern(work, "ddd")) InsertAt(work, kWorkSize, 2, '/');
  if (StartsWithPattern(work, "d/ddd")) InsertAt(work, kWorkSize, 4, '/');
  if (StartsWithPattern(work, "dd/ddd")) InsertAt(work, kWorkSize, 5, '/');
}

void EditTime(char* work) {
  int count = 0;
  for (size_t i = 2; work[i] != '\0'; ++i) {
    if (work[i - 2] == '.') {
      count = 3;
    } else if (work[i - 2] == ':') {
      ++count;
    }
    if (count < 3 && IsDigit(work[i - 2]) && IsDigit(work[i - 1]) && IsDigit(work[i])) {
      InsertAt(work, kWorkSize, i, count == 2 ? '.' : ':');
    }
  }
}

void FormatEdit(DialogControls* controls, int id, bool (*format)(char*, size_t)) {
  if (controls == nullptr) return;
  char text[kWorkSize];
  controls->GetText(id, text, kEditTextSize);
  if (format(text, sizeof text)) {
    controls->SetText(id, text);
    controls->CaretToEnd(id);
  }
}

}  // namespace

const char* ProgramFolder() { return HomeFolder(); }

bool FormatDateText(char* text, size_t capacity) { return Apply(text, capacity, EditDate); }

bool FormatTimeText(char* text, size_t capacity) { return Apply(text, capacity, EditTime); }

void FormatDateEdit(DialogControls* controls, int id) { FormatEdit(controls, id, FormatDateText); }

void FormatTimeEdit(DialogControls* controls, int id) { FormatEdit(controls, id, FormatTimeText); }
