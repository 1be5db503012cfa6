// The palette file: where it lives, and load_colours and save_colours moving the 24 swatch
// colours between it and the state record. What the file itself survives is
// test_palette_store.cpp's.
#include <functional>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/state.h"
#include "colour.h"
#include "files.h"
#include "palette/palette_file.h"
#include "palette/palette_format.h"

namespace
{

std::string
config_path ()
{
  // The string handed back is the caller's to free, so it is copied into a std::string before
  // g_free.
  gchar *p = get_config_path ();
  std::string s = p;
  g_free (p);
  return s;
}

// Masking with 07777 drops the file type bits and keeps only the permissions. A path that can't be
// read gives 0, which matches none of the modes expected below.
mode_t
mode_of (const std::string &path)
{
  struct stat st;
  return stat (path.c_str (), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Channel values for every swatch, stored as the program stores them.
void
set_colours (const std::function<Rgb (int)> &colour)
{
  for (int i = 0; i < swatch_count; i++)
    {
      Rgb c = colour (i);
      state.swatch_colours[i] = { component_from_channel (c.r), component_from_channel (c.g),
                                  component_from_channel (c.b), 1.0 };
    }
}

// The expected bytes come from the program's own format_palette, so comparisons with them check
// what was stored and where, not the format itself.
std::string
palette_bytes (const std::function<Rgb (int)> &colour)
{
  std::array<Rgb, swatch_count> colours;
  for (int i = 0; i < swatch_count; i++)
    colours[i] = colour (i);
  return format_palette (colours);
}

// Over swatches 0 to 23 red runs 200..223, green 10..33 and blue 255..232. No value needs clamping
// and no two swatches match, so a swapped channel or shifted swatch shows up.
Rgb
bright (int i)
{
  return { 200 + i, 10 + i, 255 - i };
}

} // namespace

TEST (PaletteFile, LocationFollowsHomeAloneAndIsBuiltAtEveryCall)
{
  // An optional keeps "unset" apart from "set but empty", which for HOME lead to different paths.
  std::optional<std::string> old_home, old_xdg;
  if (const char *h = g_getenv ("HOME"))
    old_home = h;
  if (const char *x = g_getenv ("XDG_CONFIG_HOME"))
    old_xdg = x;
  // A decoy: none of the paths expected below contains it.
  g_setenv ("XDG_CONFIG_HOME", "/elsewhere/config", TRUE);

  // With HOME unset the path has to come from the user's passwd entry.
  g_unsetenv ("HOME");
  const passwd *pw = getpwuid (getuid ());
  ASSERT_NE (pw, nullptr);
  EXPECT_EQ (config_path (), std::string (pw->pw_dir) + "/.config/HuevaneColours");

  // A trailing slash must not be doubled, and an empty HOME gives a relative path instead of the
  // passwd directory.
  const struct
  {
    const char *home;
    const char *path;
  } cases[] = {
    { "/home/ada", "/home/ada/.config/HuevaneColours" },
    { "/home/ada/", "/home/ada/.config/HuevaneColours" },
    { "/srv/other", "/srv/other/.config/HuevaneColours" },
    { "", ".config/HuevaneColours" },
  };
  for (const auto &c : cases)
    {
      g_setenv ("HOME", c.home, TRUE);
      EXPECT_EQ (config_path (), c.path) << "HOME=\"" << c.home << "\"";
    }

  if (old_xdg)
    g_setenv ("XDG_CONFIG_HOME", old_xdg->c_str (), TRUE);
  else
    g_unsetenv ("XDG_CONFIG_HOME");
  if (old_home)
    g_setenv ("HOME", old_home->c_str (), TRUE);
  else
    g_unsetenv ("HOME");
}

TEST (PaletteFile, LoadFillsDefaultsForWhatTheFileLacksAndCreatesNothing)
{
  desk::TempHome home;
  // None of these components equals its default (0.5, or 1.0 for alpha), so one that load_colours
  // skipped would be noticed.
  state.swatch_colours.fill ({ 0.1, 0.2, 0.3, 0.4 });
  load_colours ();
  for (const GdkRGBA &c : state.swatch_colours)
    EXPECT_TRUE (c.red == 0.5 && c.green == 0.5 && c.blue == 0.5 && c.alpha == 1.0);
  EXPECT_FALSE (g_file_test (home.config ().c_str (), G_FILE_TEST_EXISTS));

  g_mkdir (home.config ().c_str (), 0755);
  // The second line needs a sign accepted and two values clamped: 4, 0, 255. The third is one
  // number short, so swatch 2 must get the whole default, not 7 and 8.
  desk::write_file (home.palette (), "10 20 30\n+4 -5 300\n7 8\n");
  state.swatch_colours.fill ({ 0.1, 0.2, 0.3, 0.4 });
  load_colours ();
  EXPECT_EQ (state.swatch_colours[0].red, 10 / 255.0);
  EXPECT_EQ (state.swatch_colours[0].green, 20 / 255.0);
  EXPECT_EQ (state.swatch_colours[0].blue, 30 / 255.0);
  EXPECT_EQ (state.swatch_colours[1].red, 4 / 255.0);
  EXPECT_EQ (state.swatch_colours[1].green, 0.0);
  EXPECT_EQ (state.swatch_colours[1].blue, 1.0);
  for (int i = 0; i < swatch_count; i++)
    {
      EXPECT_EQ (state.swatch_colours[i].alpha, 1.0) << i;
      if (i >= 2)
        {
          EXPECT_EQ (state.swatch_colours[i].green, 0.5) << i;
        }
    }
}

// The default 0.5 is 127.5 on the 255 scale and is written as 127, not rounded up to 128. The text
// is spelled out here, independent of format_palette.
TEST (PaletteFile, SavesTheDefaultGreyAs127)
{
  desk::TempHome home;
  load_colours ();
  save_colours ();
  std::string expected;
  for (int i = 0; i < swatch_count; i++)
    expected += "127 127 127\n";
  EXPECT_EQ (desk::file_bytes (home.palette ()), expected);
}

TEST (PaletteFile, EveryChannelValueSurvivesSaveAndLoadToIdenticalBytes)
{
  desk::TempHome home;
  // Each pass covers 72 consecutive values (24 swatches of 3 channels). Bases 0, 72, 144 and 216
  // together cover 0..255, the last wrapping round to 31.
  for (int base = 0; base < 256; base += 72)
    {
      auto colour = [base] (int i) {
        return Rgb{ (base + 3 * i) % 256, (base + 3 * i + 1) % 256, (base + 3 * i + 2) % 256 };
      };
      set_colours (colour);
      save_colours ();
      std::string first = desk::read_file (home.palette ());
      EXPECT_EQ (first, palette_bytes (colour));
      // Wiped so that the colours checked next can only come from the file.
      state.swatch_colours.fill ({ 0, 0, 0, 0 });
      load_colours ();
      for (int i = 0; i < swatch_count; i++)
        {
          const GdkRGBA &c = state.swatch_colours[i];
          EXPECT_EQ ((Rgb{ channel_from_component (c.red), channel_from_component (c.green),
                           channel_from_component (c.blue) }),
                     colour (i));
        }
      save_colours ();
      EXPECT_EQ (desk::file_bytes (home.palette ()), first);
    }
}

TEST (PaletteFile, SaveCreatesConfigAndParentsAndFileWithModesLessUmask)
{
  for (mode_t mask : { 0000, 0022, 0077 })
    {
      desk::TempHome home;
      std::string deep = home / "a/b";
      // Neither a nor a/b exists yet, so the save has to create both as well as .config.
      g_setenv ("HOME", deep.c_str (), TRUE);
      mode_t old_mask = umask (mask);
      set_colours (bright);
      save_colours ();
      // The umask belongs to the whole process, so it is put back straight after the save.
      umask (old_mask);
      std::string config = deep + "/.config";
      EXPECT_EQ (desk::file_bytes (config + "/HuevaneColours"), palette_bytes (bright));
      // With umask 0022 this means 0755 for directories and 0644 for the file; with 0077, 0700 and
      // 0600.
      for (const std::string &dir : { home / "a", deep, config })
        EXPECT_EQ (mode_of (dir), 0755 & ~mask) << dir << " umask " << std::oct << mask;
      EXPECT_EQ (mode_of (config + "/HuevaneColours"), 0666 & ~mask)
          << "umask " << std::oct << mask;
      // The save must leave no other file beside the palette.
      EXPECT_EQ (desk::list_directory (config), std::vector<std::string>{ "HuevaneColours" });
    }
}

TEST (PaletteFile, HomeSetButEmptyMeansTheWorkingDirectory)
{
  desk::TempHome home;
  gchar *old_cwd = g_get_current_dir ();
  // The relative path .config/HuevaneColours now resolves inside the temporary home.
  ASSERT_EQ (chdir (home.path.c_str ()), 0);
  g_setenv ("HOME", "", TRUE);
  set_colours (bright);
  save_colours ();
  EXPECT_EQ (desk::file_bytes (home.palette ()), palette_bytes (bright));
  state.swatch_colours.fill ({ 0, 0, 0, 0 });
  load_colours ();
  EXPECT_EQ (state.swatch_colours[23].red, bright (23).r / 255.0);
  EXPECT_EQ (chdir (old_cwd), 0);
  g_free (old_cwd);
}

TEST (PaletteFile, EachSaveAndLoadLooksUpHomeAgain)
{
  desk::TempHome first, second;
  g_setenv ("HOME", first.path.c_str (), TRUE);
  set_colours (bright);
  save_colours ();
  g_setenv ("HOME", second.path.c_str (), TRUE);
  set_colours ([] (int i) { return Rgb{ i, i, i }; });
  save_colours ();
  // A path remembered from the first save would have put the greys in this file.
  EXPECT_EQ (desk::file_bytes (first.palette ()), palette_bytes (bright));
  EXPECT_EQ (desk::file_bytes (second.palette ()), palette_bytes ([] (int i) {
               return Rgb{ i, i, i };
             }));
  g_setenv ("HOME", first.path.c_str (), TRUE);
  load_colours ();
  // Swatch 5 has red 205 in the first home and 5 in the second, so this tells which file was read.
  EXPECT_EQ (state.swatch_colours[5].red, bright (5).r / 255.0);
}
