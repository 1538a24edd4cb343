/*
 * Copies an X display's root window into packed RGB, top row first, over a connection opened and
 * closed within the call; the picture stays as it was when the display does not open or no image
 * comes back.
 */
#include "tests/kodi/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool GrabScreen(const std::string& display, RgbPicture& picture) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, root, &attributes);
  XImage* image = XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image != nullptr) {
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.resize(size_t{picture.width} * picture.height * 3);
    uint8_t* out = picture.rgb.data();
    for (unsigned y = 0; y < picture.height; ++y) {
      for (unsigned x0 = 0; x0 < picture.width; ++x0) {
        // The image's masks say where each colour lies: with a red mask of 0xFF0000, pixel
        // 0x123456 is shifted right by 16 and gives 0x12.
        const unsigned long pixel = XGetPixel(image, x0, y);
        *out++ = (pixel & image->red_mask) >> __builtin_ctzl(image->red_mask);
        *out++ = (pixel & image->green_mask) >> __builtin_ctzl(image->green_mask);
        *out++ = (pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return image != nullptr;
}

