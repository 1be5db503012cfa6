// The program says nothing of its own: over whole sessions that meet the palette failures it
// keeps silent about (missing, malformed, unwritable), its stdout and stderr stay empty and it
// still ends with status 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "desktop.h"
#include "files.h"
#include "processes.h"
#include "screen.h"
#include "waiting.h"

static std::ostream &
operator<< (std::ostream &out, const Rgb &c)
{
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

namespace
{

const Rgb start_grey{ 128, 128, 128 };
const Rgb default_swatch{ 127, 127, 127 };

// One session: what the home holds at start, what swatch 0 then shows, and what is done to
// the palette's place just before the eyedropper's release stores a colour there.
struct Session
{
  const char *name;
  void (*before_start) (const desk::TempDir &home);
  Rgb first_swatch;
  void (*before_release) (const desk::TempDir &home);
  // What must still be there after the failed save.
  void (*check_after) (const desk::TempDir &home);
};

void
nothing (const desk::TempDir &)
{
}

// A regular file where the configuration directory belongs: no palette can be read from it,
// and neither creating the directory nor writing into it can succeed, not even for root.
void
config_is_a_file (const desk::TempDir &home)
{
  desk::write_file (home / ".config", "not a directory\n");
}

void
config_is_still_that_file (const desk::TempDir &home)
{
  EXPECT_FALSE (desk::is_directory (home / ".config"));
  EXPECT_EQ (desk::read_file (home / ".config"), "not a directory\n");
}

void
malformed_palette (const desk::TempDir &home)
{
  mkdir ((home / ".config").c_str (), 0755);
  desk::write_file (home / ".config/HuevaneColours", "12 34 56\nabc 1 2\n");
}

// A directory with something in it where the palette file belongs: nothing can be renamed
// over it.
void
palette_is_a_full_directory (const desk::TempDir &home)
{
  std::string path = home / ".config/HuevaneColours";
  ASSERT_EQ (remove (path.c_str ()), 0);
  ASSERT_EQ (mkdir (path.c_str (), 0755), 0);
  desk::write_file (path + "/keep", "x");
}

void
palette_is_still_that_directory (const desk::TempDir &home)
{
  EXPECT_TRUE (desk::is_directory (home / ".config/HuevaneColours"));
  EXPECT_EQ (desk::read_file (home / ".config/HuevaneColours/keep"), "x");
  // Nothing of the failed write is left beside it.
  EXPECT_EQ (desk::list_directory (home / ".config"), std::vector<std::string>{ "HuevaneColours" });
}

class Silence : public testing::TestWithParam<Session>
{
};

desk::Rect
centre_point (const desk::Rect &r)
{
  return { r.x + r.width / 2, r.y + r.height / 2, 1, 1 };
}

Rgb
pixel (const desk::Rect &point)
{
  return desktop::pixel_at (point.x, point.y).value_or (Rgb{ -1, -1, -1 });
}

} // namespace

TEST_P (Silence, WholeSessionPrintsNothingAndEndsWithStatusZero)
{
  const Session &s = GetParam ();
  desk::TempDir home;
  s.before_start (home);

  desk::Process p;
  desk::spawn_huevane (p, home.path);
  std::optional<desktop::Window> shown = desktop::wait_for_window (p.pid);
  ASSERT_TRUE (shown) << "the program never showed its window";
  const desktop::Window w = *shown;
  ASSERT_TRUE (desk::wait_until ([&] {
    std::optional<desktop::Window> now = desktop::window (w.id);
    return now && now->active;
  }));

  // The preview is the one area of the start-up grey.
  desk::Rect preview;
  ASSERT_TRUE (desk::wait_until ([&] {
    std::vector<desk::Rect> a = desk::solid_areas (desktop::capture (w.client), start_grey, 40);
    if (a.size () != 1)
      return false;
    preview = a[0];
    return true;
  })) << "no preview in the start-up grey";
  desk::Rect preview_centre = centre_point (preview);

  // Type into the red entry: the focus starts on the red slider, Tab moves it on.
  desktop::key ("Tab");
  desktop::type_text ("200");
  EXPECT_TRUE (desk::wait_until ([&] {
    return pixel (preview_centre) == Rgb{ 200, 128, 128 };
  })) << "typing did not reach the red entry: preview "
      << pixel (preview_centre);

  // Click swatch 0, the top-left one.
  std::vector<desk::Rect> swatches
      = desk::solid_areas (desktop::capture (w.client), s.first_swatch, 10);
  ASSERT_FALSE (swatches.empty ()) << "no swatch of colour " << s.first_swatch;
  desk::Rect swatch = swatches[0], swatch_centre = centre_point (swatch);
  desktop::move_pointer (swatch_centre.x, swatch_centre.y);
  desktop::click_button (1);
  EXPECT_TRUE (desk::wait_until ([&] { return pixel (preview_centre) == s.first_swatch; }))
      << "the swatch click did not reach the preview: " << pixel (preview_centre);

  // A patch of colour beside the window for the eyedropper to sample.
  const Rgb patch_colour{ 30, 160, 220 };
  const desk::Rect frame = w.frame;
  int patch_x = frame.x + frame.width + 40 + 60 <= 1280 ? frame.x + frame.width + 40 : 10;
  desktop::ColourWindow patch ({ patch_x, frame.y, 60, 60 }, patch_colour);
  const desk::Rect patch_centre{ patch.x (), patch.y (), 1, 1 };
  ASSERT_TRUE (desk::wait_until ([&] { return pixel (patch_centre) == patch_colour; }));

  ASSERT_NO_FATAL_FAILURE (s.before_release (home));

  // The eyedropper button stands right above the swatch grid, as wide as the grid.
  desktop::move_pointer (swatch.x + 20, swatch.y - 18);
  desktop::press_button (1);
  desktop::move_pointer (patch_centre.x, patch_centre.y);
  EXPECT_TRUE (desk::wait_until ([&] { return pixel (preview_centre) == patch_colour; }))
      << "the eyedropper did not sample the patch: preview " << pixel (preview_centre);
  desktop::release_button (1);
  // The release stores the colour in the selected swatch, whatever becomes of the file.
  EXPECT_TRUE (desk::wait_until ([&] { return pixel (swatch_centre) == patch_colour; }))
      << "swatch 0 shows " << pixel (swatch_centre);

  desktop::close_window (w);
  ASSERT_TRUE (p.wait_exit ()) << "the process did not end";
  EXPECT_TRUE (p.exited_with (0)) << "wait status " << p.status;
  EXPECT_EQ (p.stdout_text (), "");
  EXPECT_EQ (p.stderr_text (), "");
  s.check_after (home);
}

INSTANTIATE_TEST_SUITE_P (
    FailingPalettes, Silence,
    testing::Values (
        // No palette at start; at the release the configuration directory cannot be made.
        Session{ "MissingPaletteThenNoWayToCreateIt", nothing, default_swatch, config_is_a_file,
                 config_is_still_that_file },
        // Only the first line reads; at the release the file cannot be replaced.
        Session{ "MalformedPaletteThenUnreplaceable",
                 malformed_palette,
                 { 12, 34, 56 },
                 palette_is_a_full_directory,
                 palette_is_still_that_directory },
        // The configuration directory is a file from the start: nothing reads, nothing saves.
        Session{ "UnwritableConfigDirectory", config_is_a_file, default_swatch, nothing,
                 config_is_still_that_file }),
    [] (const testing::TestParamInfo<Session> &info) { return std::string (info.param.name); });
