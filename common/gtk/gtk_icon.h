// The program's icon on its windows (title bar, window list, task switcher),
// from PNG images of several sizes built into the program (orvo_embed_icon in
// orvo_gtk.cmake). User-interface thread, once, before the first window.
#pragma once

#include <cstddef>

struct EmbeddedPng {
  int size;  // pixels, width and height
  const unsigned char* data;
  size_t length;
};

// The program's images, written by orvo_embed_icon.
extern const EmbeddedPng kProgramIconImages[];
extern const size_t kProgramIconImageCount;

// Makes the images the default icon of every window of the program. Returns
// the number of images taken (an image that does not decode is left out).
int SetProgramIcon(const EmbeddedPng* images, size_t count);
