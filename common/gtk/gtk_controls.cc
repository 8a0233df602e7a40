// DialogControls over GTK widgets. User-interface thread only.
#include "common/gtk/gtk_controls.h"

#include <cstring>

#include "platform/ui_hooks.h"

namespace {

// Copies text into buffer[capacity], cut at a whole UTF-8 character.
void CopyCut(const char* text, char* buffer, size_t capacity) {
  if (capacity == 0) return;
  size_t n = std::strlen(text);
  if (n >= capacity) {
    // Backs off over UTF-8 continuation bytes (10xxxxxx), so a character is never split: with
    // capacity 4 and "ab" followed by a two-byte character, n starts at 3 on the second byte and
    // stops at 2, giving "ab".
    n = capacity - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// Guards the logic's own changes of a control.
class FillScope {
 public:
  // A depth rather than a flag, so a change made from within the signal handler of another change
  // keeps Filling true until the outermost one ends.
  explicit FillScope(int* depth) : depth_(depth) { ++*depth_; }
  ~FillScope() { --*depth_; }
  FillScope(const FillScope&) = delete;
  FillScope& operator=(const FillScope&) = delete;

 private:
  int* depth_;
};

constexpr char kInsertingKey[] = "orvo-inserting";    // depth of insertions under way
constexpr char kCaretToEndKey[] = "orvo-caret-to-end";  // asked for during an insertion

int InsertionDepth(GtkWidget* entry) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), kInsertingKey));
}

}  // namespace

void MnemonicText(const char* text, char* out, size_t capacity) {
  size_t o = 0;
  // Stops while two bytes are still free, room for a doubled '_' and the NUL; "a_b" becomes "a__b"
  // and "&&" becomes a single '&'.
  for (const char* p = text; *p != '\0' && o + 2 < capacity; ++p) {
    if (*p == '&' && p[1] == '&') {
      out[o++] = '&';
      ++p;
    } else if (*p == '&') {
      out[o++] = '_';
    } else if (*p == '_') {
      out[o++] = '_';
      out[o++] = '_';
    } else {
      out[o++] = *p;
    }
  }
  // A zero capacity writes nothing at all.
  if (capacity > 0) out[o] = '\0';
}

void BeginEditInsertion(GtkWidget* entry) {
  g_object_set_data(G_OBJECT(entry), kInsertingKey, GINT_TO_POINTER(InsertionDepth(entry) + 1));
}

bool EndEditInsertion(GtkWidget* entry) {
  int depth = InsertionDepth(entry) - 1;
  // Clamped at zero, so an End without its Begin cannot leave a negative depth.
  g_object_set_data(G_OBJECT(entry), kInsertingKey, GINT_TO_POINTER(depth > 0 ? depth : 0));
  // Only the outermost End can answer true, and it clears the request so the next insertion starts
  // without one.
  if (depth > 0 || g_object_get_data(G_OBJECT(entry), kCaretToEndKey) == nullptr) return false;
  g_object_set_data(G_OBJECT(entry), kCaretToEndKey, nullptr);
  return true;
}

GtkDialogControls::~GtkDialogControls() {
  // Every radio button of a group names the same hidden button: release each once.
  std::map<GtkWidget*, bool> released;
  for (auto& [radio, none] : noneOf_) {
    (void)radio;
    if (!released[none]) {
      released[none] = true;
      // Drops the single reference that MakeItem took on the hidden button with g_object_ref_sink.
      g_object_unref(none);
    }
  }
}

void GtkDialogControls::Add(int id, GtkWidget* widget) {
  // kIdNone and other negative ids stay unregistered, so Widget returns nullptr for them and every
  // call on them does nothing.
  if (id >= 0) widgets_[id] = widget;
}

void GtkDialogControls::AddNoneButton(GtkWidget* radio, GtkWidget* none) { noneOf_[radio] = none; }

GtkWidget* GtkDialogControls::Widget(int id) const {
  auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

void GtkDialogControls::GetText(int id, char* buffer, size_t capacity) {
  GtkWidget* w = Widget(id);
  const char* text = nullptr;
  // The entry test comes first; check and radio buttons fall under GTK_IS_BUTTON and give their
  // label. A frame without a label, or an unknown id, reads as "".
  if (w != nullptr && GTK_IS_ENTRY(w)) {
    text = gtk_entry_get_text(GTK_ENTRY(w));
  } else if (w != nullptr && GTK_IS_LABEL(w)) {
    text = gtk_label_get_text(GTK_LABEL(w));
  } else if (w != nullptr && GTK_IS_BUTTON(w)) {
    text = gtk_button_get_label(GTK_BUTTON(w));
  } else if (w != nullptr && GTK_IS_FRAME(w)) {
    text = gtk_frame_get_label(GTK_FRAME(w));
  }
  CopyCut(text ? text : "", buffer, capacity);
}

void GtkDialogControls::SetText(int id, const char* text) {
  GtkWidget* w = Widget(id);
  if (w == nullptr) return;
  FillScope scope(&filling_);
  // Entries take the text as it is; labels and buttons get it through MnemonicText, and frames
  // take it raw.
  if (GTK_IS_ENTRY(w)) {
    gtk_entry_set_text(GTK_ENTRY(w), text);
    return;
  }
  char label[512];
  MnemonicText(text, label, sizeof label);
  if (GTK_IS_LABEL(w)) {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(w), label);
  } else if (GTK_IS_BUTTON(w)) {
    gtk_button_set_label(GTK_BUTTON(w), label);
  } else if (GTK_IS_FRAME(w)) {
    gtk_frame_set_label(GTK_FRAME(w), text);
  }
}

bool GtkDialogControls::IsChecked(int id) {
  GtkWidget* w = Widget(id);
  return w != nullptr && GTK_IS_TOGGLE_BUTTON(w) &&
         gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void GtkDialogControls::SetChecked(int id, bool checked) {
  GtkWidget* w = Widget(id);
  if (w == nullptr || !GTK_IS_TOGGLE_BUTTON(w)) return;
  FillScope scope(&filling_);
  GtkToggleButton* button = GTK_TOGGLE_BUTTON(w);
  // GTK does not let a radio button be set inactive directly, hence the hidden button below;
  // clearing a radio button that is not checked needs no change.
  if (checked || !GTK_IS_RADIO_BUTTON(w)) {
    gtk_toggle_button_set_active(button, checked);
    return;
  }
  // A radio button is cleared by checking the group's hidden button.
  auto none = noneOf_.find(w);
  if (gtk_toggle_button_get_active(button) && none != noneOf_.end()) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none->second), TRUE);
  }
}

void GtkDialogControls::Focus(int id) {
  if (GtkWidget* w = Widget(id)) gtk_widget_grab_focus(w);
}

void GtkDialogControls::SelectAll(int id) {
  GtkWidget* w = Widget(id);
  if (w != nullptr && GTK_IS_EDITABLE(w)) gtk_editable_select_region(GTK_EDITABLE(w), 0, -1);
}

void GtkDialogControls::CaretToEnd(int id) {
  GtkWidget* w = Widget(id);
  if (w == nullptr || !GTK_IS_EDITABLE(w)) return;
  // -1 is GTK's position for the end of the text.
  gtk_editable_set_position(GTK_EDITABLE(w), -1);
  // Inside a typed insertion GTK moves the caret after the inserted text once
  // the change handlers have run: the insertion's end puts it at the end.
  if (InsertionDepth(w) > 0) g_object_set_data(G_OBJECT(w), kCaretToEndKey, GINT_TO_POINTER(1));
}

void GtkDialogControls::LimitText(int id, int characters) {
  GtkWidget* w = Widget(id);
  if (w != nullptr && GTK_IS_ENTRY(w)) gtk_entry_set_max_length(GTK_ENTRY(w), characters);
}

void GtkDialogControls::Beep() { ::Beep(); }
