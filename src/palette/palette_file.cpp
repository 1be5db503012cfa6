// Where the palette lives, and reading and writing it.
#include "palette/palette_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/state.h"
#include "colour.h"
#include "palette/palette_format.h"

namespace
{

constexpr GdkRGBA default_swatch_colour = { 0.5, 0.5, 0.5, 1.0 };

bool
read_file (const gchar *path, std::string &bytes)
{
  FILE *f = std::fopen (path, "r");
  if (!f)
    return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread (buf, 1, sizeof buf, f)) > 0)
    bytes.append (buf, n);
  std::fclose (f);
  return true;
}

// Follows symbolic links so that a linked palette stays a link: the new file replaces the
// link's target. A dangling link names the file to create.
std::string
resolve_links (const gchar *path)
{
  std::string current = path;
  for (int hops = 0; hops < 40; hops++)
    {
      gchar *target = g_file_read_link (current.c_str (), nullptr);
      if (!target)
        break;
      if (g_path_is_absolute (target))
        current = target;
      else
        {
          gchar *dir = g_path_get_dirname (current.c_str ());
          gchar *joined = g_build_filename (dir, target, nullptr);
          current = joined;
          g_free (joined);
          g_free (dir);
        }
      g_free (target);
    }
  return current;
}

bool
write_all (int fd, const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size ())
    {
      ssize_t n = write (fd, bytes.data () + done, bytes.size () - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      done += static_cast<size_t> (n);
    }
  return true;
}

// Writes the bytes beside the file and renames them over it only after a complete write,
// so a full disk or a crash mid-write leaves the old palette whole.
void
replace_file (const std::string &path, const std::string &bytes)
{
  gchar *dir = g_path_get_dirname (path.c_str ());
  gchar *base = g_path_get_basename (path.c_str ());
  gchar *tmp_name = g_strdup_printf (".%s.XXXXXX", base);
  gchar *tmp_path = g_build_filename (dir, tmp_name, nullptr);

  // A palette that cannot be opened for writing stays as it is, as with a rewrite in place.
  int probe = open (path.c_str (), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  bool writable = probe >= 0 || errno == ENOENT;
  if (probe >= 0)
    close (probe);
  // 0666 less the umask, as for a new file; an existing palette keeps its permission bits.
  int fd = writable ? g_mkstemp_full (tmp_path, O_WRONLY | O_CLOEXEC, 0666) : -1;
  if (fd >= 0)
    {
      struct stat old_stat;
      bool ok = true;
      if (stat (path.c_str (), &old_stat) == 0)
        ok = fchmod (fd, old_stat.st_mode & 07777) == 0;
      ok = ok && write_all (fd, bytes) && fsync (fd) == 0;
      ok = close (fd) == 0 && ok;
      ok = ok && rename (tmp_path, path.c_str ()) == 0;
      if (!ok)
        g_unlink (tmp_path);
    }

  g_free (tmp_path);
  g_free (tmp_name);
  g_free (base);
  g_free (dir);
}

} // namespace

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
  gchar *path = get_config_path ();
  state.swatch_colours.fill (default_swatch_colour);
  std::string bytes;
  if (read_file (path, bytes))
    {
      std::vector<Rgb> read = parse_palette (bytes);
      for (size_t i = 0; i < read.size (); i++)
        state.swatch_colours[i]
            = { component_from_channel (read[i].r), component_from_channel (read[i].g),
                component_from_channel (read[i].b), 1.0 };
    }
  g_free (path);
}

void
save_colours ()
{
  gchar *path = get_config_path ();
  gchar *dir = g_path_get_dirname (path);
  g_mkdir_with_parents (dir, 0755);
  g_free (dir);

  std::array<Rgb, swatch_count> colours;
  for (int i = 0; i < swatch_count; i++)
    {
      const GdkRGBA &c = state.swatch_colours[i];
      colours[i] = { channel_from_component (c.red), channel_from_component (c.green),
                     channel_from_component (c.blue) };
    }
  replace_file (resolve_links (path), format_palette (colours));
  g_free (path);
}
