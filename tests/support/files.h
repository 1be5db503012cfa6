// Real files in temporary places: directories removed with all they hold, and HOMEs of a
// test's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "colour.h"

namespace desk
{

// A fresh directory under the system's temporary directory, removed with all its contents
// (unreadable ones too).
struct TempDir
{
  std::string path;
  TempDir ();
  ~TempDir ();
  TempDir (const TempDir &) = delete;
  TempDir &operator= (const TempDir &) = delete;
  TempDir (TempDir &&other) noexcept;
  std::string
  operator/ (const std::string &name) const
  {
    return path + "/" + name;
  }
};

// A temporary directory that is this process's HOME while the object lives; the old HOME
// comes back afterwards.
struct TempHome : TempDir
{
  TempHome ();
  ~TempHome ();
  std::string config () const;  // HOME/.config
  std::string palette () const; // where the program keeps its palette file in this HOME

private:
  std::optional<std::string> old_home;
};

// The file's bytes; none if it cannot be read.
std::optional<std::string> file_bytes (const std::string &path);
// The file's bytes, "" if it cannot be read.
std::string read_file (const std::string &path);
// Writes the bytes whole (replacing the file); aborts the program if it cannot.
void write_file (const std::string &path, const std::string &bytes);
bool is_directory (const std::string &path);
// The names in a directory, sorted; empty if it cannot be read.
std::vector<std::string> list_directory (const std::string &path);
// Removes a file or a directory with everything below it, whatever its permissions.
void remove_tree (const std::string &path);

// One line of a palette file for the colour, "r g b" without its line feed.
std::string palette_line (Rgb c);
// A palette file's text whose line n (swatch n - 1) is "10n 250-10n 37n%256", or the given
// text in place of line changed_line: every other line differs from the rest and none is black.
std::string distinct_palette_text (int changed_line = 0, const std::string &changed = "");
// The colour of line n of that text.
Rgb distinct_palette_colour (int n);
// The text's lines, without their line feeds.
std::vector<std::string> lines_of (const std::string &text);

} // namespace desk
