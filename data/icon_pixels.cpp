// Build tool: writes the window icon's images, rendered from huevane.svg at several sizes as
// PNG files, into a C++ header as raw pixels, so that the program shows its icon without an
// icon theme, an SVG renderer or an image loader at run time.
//
//   icon-pixels OUTPUT.h ICON.png...
#include <cstdio>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>

int
main (int argc, char **argv)
{
  if (argc < 3)
    {
      std::fprintf (stderr, "usage: icon-pixels OUTPUT.h ICON.png...\n");
      return 2;
    }
  std::string text = "// Made at build time from data/huevane.svg: the window's icon at each size, "
                     "as\n// non-premultiplied RGBA, row by row.\n#pragma once\n\n"
                     "struct WindowIconImage\n{\n  int size;\n  const unsigned char *rgba;\n};\n\n";
  std::string images;
  for (int i = 2; i < argc; i++)
    {
      GError *error = nullptr;
      GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file (argv[i], &error);
      if (!pixbuf)
        {
          std::fprintf (stderr, "icon-pixels: %s: %s\n", argv[i], error->message);
          return 1;
        }
      int width = gdk_pixbuf_get_width (pixbuf), height = gdk_pixbuf_get_height (pixbuf);
      if (width != height || !gdk_pixbuf_get_has_alpha (pixbuf)
          || gdk_pixbuf_get_n_channels (pixbuf) != 4
          || gdk_pixbuf_get_bits_per_sample (pixbuf) != 8)
        {
          std::fprintf (stderr, "icon-pixels: %s: not a square 8-bit RGBA image\n", argv[i]);
          return 1;
        }
      const guchar *pixels = gdk_pixbuf_read_pixels (pixbuf);
      int stride = gdk_pixbuf_get_rowstride (pixbuf);
      std::string name = "window_icon_" + std::to_string (width);
      text += "inline constexpr unsigned char " + name + "[] = {";
      for (int y = 0; y < height; y++)
        {
          text += "\n ";
          for (int x = 0; x < width * 4; x++)
            text += " " + std::to_string (pixels[y * stride + x]) + ",";
        }
      text += "\n};\n\n";
      images += "  { " + std::to_string (width) + ", " + name + " },\n";
      g_object_unref (pixbuf);
    }
  text += "inline constexpr WindowIconImage window_icon_images[] = {\n" + images + "};\n";
  FILE *out = std::fopen (argv[1], "w");
  if (!out || std::fputs (text.c_str (), out) < 0 || std::fclose (out) != 0)
    {
      std::fprintf (stderr, "icon-pixels: cannot write %s\n", argv[1]);
      return 1;
    }
  return 0;
}
