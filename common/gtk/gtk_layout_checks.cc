// The self-tests' checks of dialog layouts, tab order and burst typing.
// User-interface thread only.
#include "common/gtk/gtk_layout_checks.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <cstring>

#include "common/gtk/gtk_controls.h"

namespace {

// Ten seconds for a test window to be drawn for the first time before it is judged undrawn.
constexpr gint64 kDrawWaitUs = 10 * G_USEC_PER_SEC;

std::string Size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Builds one report item such as "\"&OK\" (control) needs 80x26 pixels, has 75x23 pixels", with
// the caption as the row gives it, '&' included.
std::string Misfit(const GtkLayoutItem& item, const char* what, int needW, int needH, int hasW,
                   int hasH) {
  return std::string("\"") + item.text + "\" (" + what + ") needs " + Size(needW, needH) +
         " pixels, has " + Size(hasW, hasH);
}

// An edit fails when its minimum height exceeds the height it was placed with; its width is not
// checked that way. With text in it, the laid-out text must also fit the entry's inner text area
// in both directions. An empty edit passes once its height fits.
std::string EditMisfit(GtkWidget* w, const GtkLayoutItem& item) {
  GtkEntry* entry = GTK_ENTRY(w);
  int rw = 0, rh = 0;
  gtk_widget_get_size_request(w, &rw, &rh);
  GtkRequisition min;
  gtk_widget_get_preferred_size(w, &min, nullptr);
  if (min.height > rh) return Misfit(item, "edit", min.width, min.height, rw, rh);
  const char* text = gtk_entry_get_text(entry);
  if (text == nullptr || text[0] == '\0') return std::string();
  GdkRectangle area;
  gtk_entry_get_text_area(entry, &area);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(gtk_entry_get_layout(entry), nullptr, &logical);
  if (logical.width > area.width || logical.height > area.height) {
    return std::string("edit text \"") + text + "\" needs " + Size(logical.width, logical.height) +
           " pixels, its text area has " + Size(area.width, area.height);
  }
  return std::string();
}

// Compares the family names the widget's Pango context knows, ignoring case. Only the array is
// freed; the family objects are not released here.
bool FamilyInstalled(GtkWidget* widget, const char* family) {
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_context_list_families(gtk_widget_get_pango_context(widget), &families, &n);
  bool found = false;
  for (int i = 0; i < n && !found; ++i) {
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family) == 0;
  }
  g_free(families);
  return found;
}

// Steps the main loop without blocking, pausing 1 ms whenever the step returns FALSE, until the
// window is drawn or the wait runs out. It then handles every pending event, so sizes are measured
// after the layout has settled.
void PumpUntilDrawn(GtkWidget* window) {
  gint64 until = g_get_monotonic_time() + kDrawWaitUs;
  while (!WindowDrawn(window) && g_get_monotonic_time() < until) {
    if (!gtk_main_iteration_do(FALSE)) g_usleep(1000);
  }
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

// The first entry, with no family, stands for the desktop's font; then two families at 8, 10 and
// 12 points.
const DialogFont kFitCheckFonts[] = {
    {nullptr, 0},           {"DejaVu Sans", 8},      {"DejaVu Sans", 10},     {"DejaVu Sans", 12},
    {"Liberation Sans", 8}, {"Liberation Sans", 10}, {"Liberation Sans", 12},
};
const size_t kFitCheckFontCount = sizeof kFitCheckFonts / sizeof kFitCheckFonts[0];

// Measures each placed row against the pixel size it was given as its size request. Rows past the
// built widgets are skipped, and lists are never checked. A group box fails only when its label is
// wider than the box. The result joins the items with "; ", or is empty when everything fits.
std::string DialogMisfits(const GtkDialogWindow& d, const GtkLayoutItem* items, size_t count) {
  std::string all;
  for (size_t i = 0; i < count && i < d.rows.size(); ++i) {
    const GtkLayoutItem& item = items[i];
    GtkWidget* w = d.rows[i];
    int rw = 0, rh = 0;
    gtk_widget_get_size_request(w, &rw, &rh);
    GtkRequisition natural;
    switch (item.kind) {
      case GtkItemKind::kLabel:
      case GtkItemKind::kButton:
      case GtkItemKind::kDefaultButton:
      case GtkItemKind::kCheckBox:
      case GtkItemKind::kRadioButton:
        gtk_widget_get_preferred_size(w, nullptr, &natural);
        if (natural.width > rw || natural.height > rh) {
          all += Misfit(item, "control", natural.width, natural.height, rw, rh) + "; ";
        }
        break;
      case GtkItemKind::kGroupBox:
        if (GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(w))) {
          gtk_widget_get_preferred_size(label, nullptr, &natural);
          if (natural.width > rw) {
            all += Misfit(item, "group box", natural.width, natural.height, rw, rh) + "; ";
          }
        }
        break;
      case GtkItemKind::kEdit: {
        std::string misfit = EditMisfit(w, item);
        if (!misfit.empty()) all += misfit + "; ";
        break;
      }
      case GtkItemKind::kList:
        break;
    }
  }
  // Drops the "; " left after the last item.
  if (all.size() >= 2) all.resize(all.size() - 2);
  return all;
}

// Builds the dialog once per font, checks it, and gives one line per font that has misfits. For
// {"DejaVu Sans", 10} the name is "DejaVu Sans 10" and the CSS is 10pt "DejaVu Sans". The prepare
// callback fills the controls after the build and before showing, so edit text is part of the
// measurement. Fonts that are not installed go into notes and are skipped.
std::string DialogMisfitsWithFonts(const DialogFont* fonts, size_t fontCount, const char* title,
                                   int widthUnits, int heightUnits, const GtkLayoutItem* items,
                                   size_t count, void (*prepare)(GtkDialogControls*),
                                   std::string* notes) {
  std::string all;
  for (size_t f = 0; f < fontCount; ++f) {
    const DialogFont& font = fonts[f];
    std::string name = font.family ? std::string(font.family) + " " + std::to_string(font.points)
                                   : std::string("the desktop's font");
    std::string css =
        font.family ? std::to_string(font.points) + "pt \"" + font.family + "\"" : std::string();
    GtkDialogControls controls;
    SetDialogFont(font.family ? css.c_str() : nullptr);
    GtkDialogWindow d = BuildDialog(title, widthUnits, heightUnits, nullptr, items, count,
                                    &controls, GtkDialogEvents{nullptr, nullptr, nullptr});
    // The font applies only to this build; later dialogs return to the desktop's font.
    SetDialogFont(nullptr);
    // Checked after the build because the lookup needs the window's Pango context.
    if (font.family && !FamilyInstalled(d.window, font.family)) {
      if (notes) *notes += "font " + std::string(font.family) + " is not installed, not checked\n";
      gtk_widget_destroy(d.window);
      continue;
    }
    if (prepare) prepare(&controls);
    gtk_widget_show_all(d.window);
    PumpUntilDrawn(d.window);
    std::string misfit = WindowDrawn(d.window) ? DialogMisfits(d, items, count)
                                               : std::string("the window was not drawn");
    gtk_widget_destroy(d.window);
    if (!misfit.empty()) {
      all += name + " (dialog base units " + std::to_string(d.base.x) + " x " +
             std::to_string(d.base.y) + "): " + misfit + "\n";
    }
  }
  return all;
}

// Expects the first focus on ids[0], then walks Tab by Tab through the list and one Tab more,
// which must wrap back to ids[0]. With three ids: first focus ids[0], Tab 1 ids[1], Tab 2 ids[2],
// Tab 3 ids[0]. count must be at least 1. The first difference is reported.
std::string TabOrderMismatch(GtkWidget* window, GtkDialogControls* controls, const int* ids,
                             size_t count) {
  for (size_t k = 0; k <= count; ++k) {
    if (k > 0) g_signal_emit_by_name(window, "move-focus", GTK_DIR_TAB_FORWARD);
    int id = ids[k % count];
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus != controls->Widget(id)) {
      std::string type = focus ? G_OBJECT_TYPE_NAME(focus) : "nothing";
      // Names the focused widget by every id from 0 to 1999 registered for it.
      for (int other = 0; other < 2000; ++other) {
        if (focus != nullptr && controls->Widget(other) == focus)
          type += " " + std::to_string(other);
      }
      return std::string(k == 0 ? "first focus" : "Tab " + std::to_string(k)) +
             " is not on control " + std::to_string(id) + " but on a " + type;
    }
  }
  return std::string();
}

// Types text into the window through the X server's XTest extension, each key sent straight after
// the last. Every byte becomes the keysym of that code point, from 0 to 255. Failures set why and
// return false; a missing key stops the burst partway.
bool SendKeyBurst(GtkWidget* window, const char* text, std::string* why) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (!GDK_IS_X11_DISPLAY(display) || gdkWindow == nullptr) {
    *why = "not an X11 display";
    return false;
  }
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(x, &event, &error, &major, &minor)) {
    *why = "the X server has no XTest extension";
    return false;
  }
  KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
  XSetInputFocus(x, GDK_WINDOW_XID(gdkWindow), RevertToParent, CurrentTime);
  for (const char* p = text; *p != '\0'; ++p) {
    KeySym sym = gdk_unicode_to_keyval(static_cast<unsigned char>(*p));
    KeyCode code = XKeysymToKeycode(x, sym);
    if (code == 0) {
      *why = std::string("no key for '") + *p + "'";
      return false;
    }
    // A character needs Shift when its key's unshifted keysym differs. For 'A', the key's level-0
    // keysym is 'a', so Shift is held around it.
    bool shifted = XkbKeycodeToKeysym(x, code, 0, 0) != sym;
    if (shifted) XTestFakeKeyEvent(x, shift, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(x, shift, False, CurrentTime);
  }
  // Waits until the server has taken every fake key event, so the whole burst is queued before
  // returning.
  XSync(x, False);
  return true;
}
