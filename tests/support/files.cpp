// Real files in temporary places.
#include "files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "display.h"

namespace desk
{

// Gives tests real directories that vanish with their objects, a HOME of their own, and palette
// texts to put there. TempHome builds on TempDir: the directory exists before HOME points to it,
// and HOME is put back before the directory is removed. HOME belongs to the whole process, so
// TempHome objects that overlap must end in reverse order.
TempDir::TempDir ()
{
  gchar *p = g_dir_make_tmp ("huevane-test-XXXXXX", nullptr);
  if (!p)
    give_up ("cannot make a temporary directory");
  path = p;
  g_free (p);
}

// A moved-from string may keep its text, so the path is cleared; otherwise both destructors would
// remove the same directory.
TempDir::TempDir (TempDir &&other) noexcept : path (std::move (other.path)) { other.path.clear (); }

TempDir::~TempDir ()
{
  if (!path.empty ())
    remove_tree (path);
}

TempHome::TempHome ()
{
  if (const char *h = g_getenv ("HOME"))
    old_home = h;
  g_setenv ("HOME", path.c_str (), TRUE);
}

TempHome::~TempHome ()
{
  // A HOME that was unset is unset again rather than left as an empty string, which programs may
  // treat differently.
  if (old_home)
    g_setenv ("HOME", old_home->c_str (), TRUE);
  else
    g_unsetenv ("HOME");
}

std::string
TempHome::config () const
{
  return *this / ".config";
}

std::string
TempHome::palette () const
{
  return config () + "/HuevaneColours";
}

std::optional<std::string>
file_bytes (const std::string &path)
{
  gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents (path.c_str (), &data, &len, nullptr))
    return std::nullopt;
  std::string s (data, len);
  g_free (data);
  return s;
}

std::string
read_file (const std::string &path)
{
  return file_bytes (path).value_or ("");
}

void
write_file (const std::string &path, const std::string &bytes)
{
  if (!g_file_set_contents (path.c_str (), bytes.data (), gssize (bytes.size ()), nullptr))
    give_up ("cannot write " + path);
}

bool
is_directory (const std::string &path)
{
  return g_file_test (path.c_str (), G_FILE_TEST_IS_DIR);
}

std::vector<std::string>
list_directory (const std::string &path)
{
  std::vector<std::string> names;
  if (GDir *dir = g_dir_open (path.c_str (), 0, nullptr))
    {
      while (const gchar *name = g_dir_read_name (dir))
        names.emplace_back (name);
      g_dir_close (dir);
    }
  std::sort (names.begin (), names.end ());
  return names;
}

// list_directory () closes each directory before the recursion starts, so deep trees do not use up
// file descriptors. Symbolic links are removed, not followed.
void
remove_tree (const std::string &path)
{
  struct stat st;
  if (lstat (path.c_str (), &st) != 0)
    return;
  if (S_ISDIR (st.st_mode))
    {
      chmod (path.c_str (), 0700);
      for (const std::string &name : list_directory (path))
        remove_tree (path + "/" + name);
      rmdir (path.c_str ());
    }
  else
    unlink (path.c_str ());
}

std::string
palette_line (Rgb c)
{
  return std::to_string (c.r) + " " + std::to_string (c.g) + " " + std::to_string (c.b);
}

// Lines count from 1, so the default changed_line of 0 replaces none of the 24.
std::string
distinct_palette_text (int changed_line, const std::string &changed)
{
  std::string text;
  for (int n = 1; n <= 24; n++)
    text += (n == changed_line ? changed : palette_line (distinct_palette_colour (n))) + "\n";
  return text;
}

Rgb
distinct_palette_colour (int n)
{
  return { n * 10, 250 - n * 10, n * 37 % 256 };
}

// A final line feed adds no empty line, but empty lines in between are kept: "a\n\nb" gives three.
std::vector<std::string>
lines_of (const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in (text);
  std::string line;
  while (std::getline (in, line))
    lines.push_back (line);
  return lines;
}

} // namespace desk
