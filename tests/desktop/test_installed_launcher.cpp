// The installed desktop entry, launched the way a desktop's menu does (gio launch), starts the
// installed program, whose window carries the application id and shows the installed icon.
// The build says where it installs through the environment: HUEVANE_MESON, HUEVANE_BUILD_ROOT,
// HUEVANE_BINDIR, HUEVANE_DATADIR (absolute folders) and HUEVANE_APP_ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <glib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "files.h"
#include "processes.h"
#include "waiting.h"
#include "window_manager.h"

namespace
{

std::string
setting (const char *name)
{
  const char *value = std::getenv (name);
  return value ? value : "";
}

std::string
real_path (const std::string &path)
{
  char *resolved = realpath (path.c_str (), nullptr);
  std::string out = resolved ? resolved : "";
  std::free (resolved);
  return out;
}

struct Rgba
{
  int r, g, b, a;
};

// Where the icon, drawn on a 16 px grid, shows what: (x, y) in sixteenths of its size.
struct IconMark
{
  const char *what;
  double x, y;
  bool (*looks_right) (Rgba);
};
const IconMark icon_marks[] = {
  { "transparent corner", 0.5, 0.5, [] (Rgba p) { return p.a < 20; } },
  { "red band", 2.5, 10.5, [] (Rgba p) { return p.a > 200 && p.r > p.g + 60 && p.r > p.b + 60; } },
  { "green band", 7.5, 12.5,
    [] (Rgba p) { return p.a > 200 && p.g > p.r + 60 && p.g > p.b + 30; } },
  { "blue band", 10.5, 12.5,
    [] (Rgba p) { return p.a > 200 && p.b > p.r + 60 && p.b > p.g + 40; } },
  { "dark eyedropper bulb", 14.5, 1.5,
    [] (Rgba p) {
      return p.a > 200 && std::max ({ p.r, p.g, p.b }) < 80;
    } },
};

struct Icon
{
  long width, height;
  std::vector<long> pixels; // ARGB, row by row
};

// _NET_WM_ICON holds, for each size, its width, its height, then its pixels.
std::vector<Icon>
icons_in (const std::vector<long> &cardinals)
{
  std::vector<Icon> found;
  size_t at = 0;
  while (cardinals.size () - at >= 2)
    {
      long width = cardinals[at], height = cardinals[at + 1];
      if (width <= 0 || height <= 0 || cardinals.size () - at - 2 < size_t (width * height))
        break;
      auto first = cardinals.begin () + long (at) + 2;
      found.push_back ({ width, height, { first, first + width * height } });
      at += 2 + size_t (width * height);
    }
  return found;
}

// The program gio started outlives gio: it is ended here, whatever the test found.
struct EndsProgram
{
  long pid = -1;
  ~EndsProgram ()
  {
    if (pid <= 0)
      return;
    kill (pid_t (pid), SIGTERM);
    std::string exe = "/proc/" + std::to_string (pid) + "/exe";
    desk::wait_until ([&] { return access (exe.c_str (), F_OK) != 0; }, 15000);
  }
};

TEST (InstalledLauncher, StartsTheInstalledProgramWithItsIdAndIcon)
{
  const std::string app_id = setting ("HUEVANE_APP_ID");
  desk::TempDir dest, home;
  desk::Process install;
  desk::spawn (install,
               { setting ("HUEVANE_MESON"), "install", "-C", setting ("HUEVANE_BUILD_ROOT"),
                 "--destdir", dest.path, "--no-rebuild", "--quiet" });
  ASSERT_TRUE (install.wait_exit (60000) && install.exited_with (0))
      << "meson install --destdir: " << install.stdout_text () << install.stderr_text ();
  const std::string bindir = dest.path + setting ("HUEVANE_BINDIR");
  const std::string datadir = dest.path + setting ("HUEVANE_DATADIR");
  const std::string entry = datadir + "/applications/" + app_id + ".desktop";

  // The desktop finds the launcher's program on PATH and its icon in the data folders.
  desk::Process launch;
  desk::spawn (launch, { "gio", "launch", entry },
               { { "HOME", home.path },
                 { "PATH", bindir + ":" + setting ("PATH") },
                 { "XDG_DATA_DIRS", datadir + ":/usr/share" } });
  EndsProgram program;
  desk::Xid window = 0;
  EXPECT_TRUE (desk::wait_until (
      [&] {
        for (desk::Xid w : desk::managed_windows ())
          if (desk::wm_name (w) == "Huevane" && desk::is_viewable (w))
            {
              window = w;
              program.pid = desk::window_pid (w);
              return true;
            }
        return false;
      },
      15000))
      << "the launched program's window never appeared";
  EXPECT_TRUE (launch.wait_exit (60000) && launch.exited_with (0))
      << "gio launch: " << launch.stderr_text ();
  ASSERT_NE (window, 0u);

  ASSERT_GT (program.pid, 0) << "the window has no _NET_WM_PID";
  EXPECT_EQ (real_path ("/proc/" + std::to_string (program.pid) + "/exe"),
             real_path (bindir + "/huevane"))
      << "the window belongs to the installed program";
  EXPECT_EQ (desk::text_property (window, "_GTK_APPLICATION_ID"), app_id)
      << "the window carries the application id that names the desktop entry";

  std::vector<Icon> icons = icons_in (desk::long_property (window, "_NET_WM_ICON"));
  ASSERT_FALSE (icons.empty ()) << "the window has no icon";
  for (const Icon &icon : icons)
    for (const IconMark &mark : icon_marks)
      {
        int px = int (mark.x * double (icon.width) / 16),
            py = int (mark.y * double (icon.height) / 16);
        long p = icon.pixels[size_t (py * icon.width + px)];
        Rgba c{ int ((p >> 16) & 255), int ((p >> 8) & 255), int (p & 255), int ((p >> 24) & 255) };
        EXPECT_TRUE (mark.looks_right (c))
            << icon.width << "x" << icon.height << " icon shows its " << mark.what << " at (" << px
            << "," << py << "): rgba(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
      }
}

} // namespace
