// Where the palette lives, and moving its colours between the file and the swatches.
#include "palette/palette_file.h"

#include "app/state.h"
#include "palette/palette_store.h"
#include "swatch_colour.h"

gchar *
get_config_path ()
{
  const gchar *home = g_getenv ("HOME");
  if (!home)
    home = g_get_home_dir ();
  return g_build_filename (home, ".config", "HuevaneColours", nullptr);
}

void
load_colours ()
{
  g_autofree gchar *path = get_config_path ();
  state.swatch_colours.fill ({ 0.5, 0.5, 0.5, 1.0 });
  std::vector<Rgb> read = read_palette_file (path);
  for (size_t i = 0; i < read.size (); i++)
    state.swatch_colours[i] = swatch_colour (read[i]);
}

void
save_colours ()
{
  g_autofree gchar *path = get_config_path ();
  g_autofree gchar *dir = g_path_get_dirname (path);
  g_mkdir_with_parents (dir, 0755);
  std::array<Rgb, swatch_count> colours;
  for (int i = 0; i < swatch_count; i++)
    colours[i] = swatch_channels (state.swatch_colours[i]);
  write_palette_file (path, colours);
}
