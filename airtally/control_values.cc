// In-memory controls. One thread.
#include "airtally/control_values.h"

#include "common/text_util.h"

void ControlValues::GetText(int id, char* buffer, size_t capacity) {
  CopyText(buffer, capacity, Text(id).c_str());
}

// A null text is stored as an empty string.
void ControlValues::SetText(int id, const char* text) { texts[id] = text != nullptr ? text : ""; }

bool ControlValues::IsChecked(int id) {
  // find is used so that asking about an unset id reads as unchecked without adding an entry.
  auto it = checks.find(id);
  return it != checks.end() && it->second;
}

void ControlValues::SetChecked(int id, bool checked) { checks[id] = checked; }

// operator[] adds an empty entry for an unknown id, so a read can grow texts.
const std::string& ControlValues::Text(int id) { return texts[id]; }
