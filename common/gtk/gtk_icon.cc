// The program's window icon from its built-in PNG images. User-interface thread.
#include "common/gtk/gtk_icon.h"

#include <gtk/gtk.h>

// Decodes each embedded image with its own PNG loader and keeps a reference to every pixbuf that
// came out; the pixbuf belongs to the loader, so the reference taken on it must come before the
// loader is released. A failed write skips the close in the && chain, so the close further down
// still runs for that loader. The returned count excludes images that did not decode.
int SetProgramIcon(const EmbeddedPng* images, size_t count) {
  GList* pixbufs = nullptr;
  int taken = 0;
  for (size_t i = 0; i < count; ++i) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) continue;
    bool ok = gdk_pixbuf_loader_write(loader, images[i].data, images[i].length, nullptr) &&
              gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) {
      pixbufs = g_list_append(pixbufs, g_object_ref(pixbuf));
      ++taken;
    } else if (!ok) {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  // GTK keeps its own references to the icons, so the list and the references taken above are
  // dropped right after.
  gtk_window_set_default_icon_list(pixbufs);
  g_list_free_full(pixbufs, g_object_unref);
  return taken;
}
